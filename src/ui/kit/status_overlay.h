#pragma once

#include <QString>
#include <QWidget>

namespace zorvathan {

class OverlayLayer;

// A short notice (a copy done, a report sent, a failed save) shown for the overlay layer's
// notice duration (2 s), above the component that caused it: across the window's width at the
// component's top on a phone-sized window, else over the component's width, 60 above it but
// never closer than 15 to the window's top. Does nothing before the component is laid out.
void showStatusOverlay(QWidget* context, const QString& message);

// The same notice across the top of a window-level overlay, `top` below its top (15 unless a
// caller keeps a header in sight), for callers without a screen of their own. Does nothing
// while the overlay has no size.
void showAppStatusOverlay(OverlayLayer* overlay, const QString& message, int top = 15);

// A failure the user should read before it goes (a save that failed, data set aside): the
// window-level notice, staying three times as long as a plain one.
void showAppFailureNotice(OverlayLayer* overlay, const QString& message, int top = 15);

// The pill of one notice; the overlay removes it after its duration.
class StatusToast : public QWidget {
  Q_OBJECT

 public:
  StatusToast(const QString& message, int width, QWidget* parent = nullptr);
  QString message() const { return _message; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRectF pillRect() const;

  QString _message;
};

}  // namespace zorvathan
