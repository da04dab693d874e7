#pragma once

#include <QWidget>

namespace zorvathan {

// The top layer of a window, above pages and dialogs: short status notices, banners placed over
// everything and the celebration. Entries take no input unless inserted as interactive.
class OverlayLayer : public QWidget {
  Q_OBJECT

 public:
  // The layer of the window (or application shell) that holds `context`, made on first use.
  static OverlayLayer* of(QWidget* context);

  // Adds `entry` on top of every other entry; the layer owns it from now on. The entry keeps
  // the geometry it was given (in the layer's coordinates).
  void insert(QWidget* entry, bool interactive = false);

  // How long a status notice stays; 2 s unless a test shortens it.
  int noticeDurationMs() const { return _noticeDurationMs; }
  void setNoticeDurationMs(int milliseconds) { _noticeDurationMs = milliseconds; }
  static constexpr int kNoticeDurationMs = 2000;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void childEvent(QChildEvent* event) override;

 private:
  explicit OverlayLayer(QWidget* host);
  void updateInputRegion();

  int _noticeDurationMs = kNoticeDurationMs;
};

}  // namespace zorvathan
