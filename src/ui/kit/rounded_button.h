#pragma once

#include <QAbstractButton>
#include <QColor>
#include <functional>
#include <optional>

#include "ui/kit/game_face.h"

class QHBoxLayout;

namespace zorvathan {

class TextBlock;

// The accent that marks a destructive action.
inline constexpr QRgb kDestructiveColor = 0xFFD06F6B;

struct RoundedButtonOptions {
  double height = 44.0;
  double fontSize = 16.0;
  // Accent of the action; kDestructiveColor makes the red face, an alpha below 0.9 dims the label.
  std::optional<QColor> color;
  std::optional<double> radius;  // none: 12
  bool showLabel = true;
  std::optional<QColor> faceColor;
  double iconGap = 10.0;
  std::optional<double> horizontalPadding;  // none: 10 on compact viewports, else 12
  bool padVertically = true;
  int maxLines = 0;          // 0: unlimited
  bool fixedHeight = false;  // 44 + 2 x panel border width, whatever `height` says

  friend bool operator==(const RoundedButtonOptions&, const RoundedButtonOptions&) = default;
};

// The raised push button of every screen and dialog. Without an onPressed it is disabled. It
// lightens under the mouse and sinks while pressed; the label is also its accessible name.
class RoundedButton : public QAbstractButton {
  Q_OBJECT

 public:
  RoundedButton(const QString& label, std::function<void()> onPressed,
                const RoundedButtonOptions& options = {}, QWidget* parent = nullptr);

  void setOnPressed(std::function<void()> onPressed);
  void setOptions(const RoundedButtonOptions& options);
  const RoundedButtonOptions& options() const { return _options; }
  void setLabel(const QString& label);
  QString label() const { return text(); }
  // Shown before the label (usually an icon badge); the button owns it.
  void setLeading(QWidget* leading);
  // Shown after the label; the button owns it.
  void setTrailingIcon(QWidget* icon);

  bool isHovered() const { return _hovered; }
  bool isDestructive() const;
  // The values of the current build, exposed for the layouts built on the button.
  double effectiveHeight() const;
  double depth() const;
  GameFaceStyle faceStyle() const;
  QColor labelColor() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QColor baseFace() const;
  double effectiveFontSize() const;
  void refresh();

  RoundedButtonOptions _options;
  std::function<void()> _onPressed;
  bool _hovered = false;
  QHBoxLayout* _row;
  TextBlock* _label;
  QWidget* _leading = nullptr;
  QWidget* _trailing = nullptr;
};

// The square icon-only button of title bars.
class HeaderIconButton : public RoundedButton {
  Q_OBJECT

 public:
  HeaderIconButton(const QString& label, QWidget* icon, std::function<void()> onPressed,
                   double size = 36.0, QWidget* parent = nullptr);
};

// The colour to draw header glyphs in: on light themes the colour blended 55% toward black.
QColor headerGlyphColor(const AppTheme& theme, const QColor& color);

// A full-width action of a screen's button stack: the fixed height of a panel row and `key` as
// its object name; disabled without an action, with `leading` (owned) before the label.
RoundedButton* actionButton(const QString& key, const QString& label,
                            std::function<void()> onPressed, QWidget* leading = nullptr);

}  // namespace zorvathan
