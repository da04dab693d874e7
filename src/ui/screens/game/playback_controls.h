#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/kit/app_icons.h"

class QHBoxLayout;

namespace zorvathan {

class AppModel;
class RoundedButton;

// The two colours of a tile face made from a base colour, per theme brightness; kept for the
// whole process.
struct PlaybackColors {
  QColor face;
  QColor outline;

  static const PlaybackColors& of(const QColor& base, bool lightTheme);
  friend bool operator==(const PlaybackColors&, const PlaybackColors&) = default;
};

// One pressable tile of the control row: a raised face in its base colour with a picture; an
// active tile glows and pulses. Without a press callback it is disabled.
class PlaybackTile : public QAbstractButton {
  Q_OBJECT

 public:
  using Picture = std::function<void(QPainter&, const QRectF&, const QColor&)>;

  explicit PlaybackTile(QWidget* parent = nullptr);

  void setIcon(IconBuilder icon);
  void setTextPicture(const QString& text);
  void setBaseColor(const QColor& color);
  void setOnPressed(std::function<void()> onPressed);
  void setActive(bool active);

  bool active() const { return _active; }
  bool pulsing() const { return _pulse.state() == QAbstractAnimation::Running; }
  QColor baseColor() const { return _base; }
  // Glow strength 0..1 of the current frame; 0.6 when animations are reduced.
  double glow() const;
  QColor faceColor() const;
  QColor pictureColor() const;
  QString pictureText() const { return _text; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void _updatePulse();

  IconBuilder _icon = nullptr;
  QString _text;
  QColor _base;
  std::function<void()> _onPressed;
  bool _active = false;
  QVariantAnimation _pulse;
  double _pulseValue = 0.0;
};

// The row of control tiles: history steps, pause or resume, the engine delays of an
// engine-against-engine game, threat and hint. Left to right in every language.
class ChessViewHistoryNavigationRow : public QWidget {
  Q_OBJECT

 public:
  explicit ChessViewHistoryNavigationRow(AppModel& model, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 private:
  void _rebuild();
  PlaybackTile* _tile(const QString& key);

  AppModel& _model;
  QHBoxLayout* _layout;
  QList<PlaybackTile*> _tiles;
};

// The move-history title line of the wide sidebar, with the share button at its end.
class MoveHistorySectionHeader : public QWidget {
  Q_OBJECT

 public:
  explicit MoveHistorySectionHeader(AppModel& model, QWidget* parent = nullptr);
  RoundedButton* shareButton() const { return _share; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void _refresh();

  AppModel& _model;
  RoundedButton* _share;
};

// The share button of the phone top bar; nothing on larger viewports.
class MoveHistoryNavShareButton : public QWidget {
  Q_OBJECT

 public:
  explicit MoveHistoryNavShareButton(AppModel& model, QWidget* parent = nullptr);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void _refresh();

  AppModel& _model;
  QWidget* _button = nullptr;
};

}  // namespace zorvathan
