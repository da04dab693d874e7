#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>

#include "core/settings/app_themes.h"
#include "ui/kit/rounded_button.h"

class QLinearGradient;
class QVBoxLayout;
class QVariantAnimation;

namespace zorvathan {

class TextBlock;

// The gold colour set of banners and status notices, one for light and one for dark themes.
struct NotificationBannerColors {
  std::array<QColor, 3> background;  // top-left to bottom-right, stops 0, 0.52, 1
  std::array<QColor, 3> translucentBackground;
  QColor fill;
  QColor border;
  QColor errorBorder;
  QColor title;
  QColor body;
  QColor statusText;
  QColor icon;
  QColor shadow;
  QColor action;

  static NotificationBannerColors of(const AppTheme& theme);
  friend bool operator==(const NotificationBannerColors&,
                         const NotificationBannerColors&) = default;
};

// A diagonal gradient of the three colours across `box`.
QLinearGradient bannerGradient(const QRectF& box, const std::array<QColor, 3>& colours);

// A rounded gold card with a leading icon or spinner, a bold title, an optional body and an
// optional row of equally wide buttons. At most 720 wide, with a margin of 16 at the sides and
// 8 above that belongs to the banner.
class NotificationBanner : public QWidget {
  Q_OBJECT

 public:
  NotificationBanner(QWidget* leading, const QString& title, QWidget* body = nullptr,
                     QList<QWidget*> actions = {}, bool isError = false, QWidget* parent = nullptr);

  bool isError() const { return _isError; }
  static constexpr int kMaxWidth = 720;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void refresh();

  bool _isError;
  bool _tall;
  TextBlock* _title;
  QWidget* _body;
  QWidget* _leading;
};

// A button of a banner: its label in the banner's action colour.
class NotificationBannerAction : public RoundedButton {
  Q_OBJECT

 public:
  NotificationBannerAction(const QString& label, std::function<void()> onPressed,
                           QWidget* parent = nullptr);

 protected:
  bool event(QEvent* event) override;
};

// A filled information circle, or an exclamation circle for errors; 16 across.
class NotificationBannerIcon : public QWidget {
  Q_OBJECT

 public:
  explicit NotificationBannerIcon(bool isError, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool _isError;
};

// An activity spinner of radius 8 in the banner's icon colour.
class NotificationBannerSpinner : public QWidget {
  Q_OBJECT

 public:
  explicit NotificationBannerSpinner(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QVariantAnimation* _turn;
};

// Shows one banner at a time; replacing it slides and fades the old one out and the new one in
// (260 ms, from 18% of its height above its place), both at once, stacked and centred.
class NotificationBannerSwitcher : public QWidget {
  Q_OBJECT

 public:
  explicit NotificationBannerSwitcher(QWidget* parent = nullptr);

  // Takes ownership; nullptr lets the current one go.
  void setChild(QWidget* child);
  QWidget* child() const { return _current; }
  void setTransitionDuration(int milliseconds) { _transitionMs = milliseconds; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void place(QWidget* holder, double progress, bool incoming);

  QPointer<QWidget> _current;
  QPointer<QWidget> _currentHolder;
  int _transitionMs = 260;
};

}  // namespace zorvathan
