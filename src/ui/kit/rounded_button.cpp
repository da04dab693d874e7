/*
 * A raised push button whose face is painted by paintGameFace from faceStyle(). Its content is a
 * horizontal row (leading widget, label, trailing widget) that refresh() rebuilds along with
 * margins, font, label colour, shadow and minimum height. refresh runs after each look-changing
 * input: press and release, hover in and out, enable changes, new options, callback or icons, and
 * context or parent changes. Size hints combine the row's needs with effectiveHeight. Helpers
 * build the title-bar icon button and screen action buttons.
 */
#include "ui/kit/rounded_button.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <cmath>

#include "core/settings/game_palette.h"
#include "ui/kit/text_block.h"
#include "ui/kit/widget_shadow.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

constexpr double kFaceBorder = 2.2;
constexpr QRgb kDestructiveFace = 0xFFA85A4E;
constexpr QRgb kGoldFaces[] = {0xFFC29A45, 0xFFD6BA80};
constexpr QRgb kGoldEdge = 0xFF3B2A0C;
constexpr QRgb kDestructiveEdge = 0xFF341410;

// Header icons hide the label, so only the leading icon shows, and they skip the vertical padding
// formula of refresh.
RoundedButtonOptions headerIconOptions() {
  RoundedButtonOptions options;
  options.height = 36.0;
  options.fontSize = 16.0;
  options.showLabel = false;
  options.iconGap = 10.0;
  options.padVertically = false;
  return options;
}

const BoxShadow kSoftShadow{QColor::fromRgba(0x26000000), QPointF(0, 2), 4, 0};

void makeInert(QWidget* widget) {
  // Children must not steal the button's pointer events.
  widget->setAttribute(Qt::WA_TransparentForMouseEvents);
  // Only children that exist at this moment are made transparent. Children added later are not
  // covered.
  for (QWidget* child : widget->findChildren<QWidget*>()) {
    child->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
}

}  // namespace

RoundedButton::RoundedButton(const QString& label, std::function<void()> onPressed,
                             const RoundedButtonOptions& options, QWidget* parent)
    : QAbstractButton(parent),
      _options(options),
      _row(new QHBoxLayout(this)),
      _label(new TextBlock(label, this)) {
  setText(label);
  setAccessibleName(label);
  setAttribute(Qt::WA_Hover);
  _row->setSpacing(0);
  _label->setAlignment(Qt::AlignCenter);
  makeInert(_label);
  // The shadow must exist before the first refresh, which fetches it through
  // WidgetShadow::of(this). That is why setOnPressed comes last.
  new WidgetShadow(this);
  connect(this, &QAbstractButton::pressed, this, &RoundedButton::refresh);
  connect(this, &QAbstractButton::released, this, &RoundedButton::refresh);
  connect(this, &QAbstractButton::clicked, this, [this] {
    // Even when disabled, the button guards against an empty callback.
    if (_onPressed) _onPressed();
  });
  setOnPressed(std::move(onPressed));
}

void RoundedButton::setOnPressed(std::function<void()> onPressed) {
  _onPressed = std::move(onPressed);
  // An empty function disables the button. The resulting EnabledChange also triggers refresh
  // through changeEvent.
  setEnabled(bool(_onPressed));
  refresh();
}

void RoundedButton::setOptions(const RoundedButtonOptions& options) {
  if (options == _options) return;
  _options = options;
  refresh();
}

void RoundedButton::setLabel(const QString& label) {
  setText(label);
  setAccessibleName(label);
  _label->setText(label);
}

void RoundedButton::setLeading(QWidget* leading) {
  // The previous widget is only scheduled for deletion. The new one is reparented and made inert
  // so the button keeps receiving pointer events.
  if (_leading) _leading->deleteLater();
  _leading = leading;
  if (_leading) {
    _leading->setParent(this);
    makeInert(_leading);
  }
  refresh();
}

void RoundedButton::setTrailingIcon(QWidget* icon) {
  if (_trailing) _trailing->deleteLater();
  _trailing = icon;
  if (_trailing) {
    _trailing->setParent(this);
    makeInert(_trailing);
  }
  refresh();
}

bool RoundedButton::isDestructive() const {
  // The button counts as destructive only when the accent's rgba, alpha included, equals
  // kDestructiveColor exactly.
  return _options.color && _options.color->rgba() == kDestructiveColor;
}

double RoundedButton::effectiveHeight() const {
  // fixedHeight ignores height. Compact viewports trim 4 from heights of 44 or more: 48 becomes
  // 44, while 36 stays 36.
  if (_options.fixedHeight) return 44.0 + 2.0 * adaptivePanelBorderWidth(this);
  if (isCompactViewport(this) && _options.height >= 44.0) return _options.height - 4.0;
  return _options.height;
}

double RoundedButton::effectiveFontSize() const {
  // Compact viewports shrink fonts of 14 or more by 1, so 16 becomes 15.
  if (isCompactViewport(this) && _options.fontSize >= 14.0) return _options.fontSize - 1.0;
  return _options.fontSize;
}

double RoundedButton::depth() const {
  // A header icon of height 36 gets depth 2; a standard 44 button gets depth 3.
  return effectiveHeight() >= 40.0 ? 3.0 : 2.0;
}

QColor RoundedButton::baseFace() const {
  if (_options.faceColor) return *_options.faceColor;
  if (isDestructive()) return QColor::fromRgba(kDestructiveFace);
  return toQColor(UiContext::of(this)->palette().face);
}

GameFaceStyle RoundedButton::faceStyle() const {
  const AppTheme& theme = UiContext::of(this)->theme();
  const QColor base = baseFace();
  // Only face colours exactly in kGoldFaces get the gold edge; any other custom face falls back to
  // the destructive or palette outline.
  const bool gold =
      _options.faceColor && std::find(std::begin(kGoldFaces), std::end(kGoldFaces),
                                      _options.faceColor->rgba()) != std::end(kGoldFaces);
  QColor outline;
  if (gold) {
    outline = toQColor(GamePalette::edgeOf(ArgbColor{kGoldEdge}, theme));
  } else if (isDestructive()) {
    outline = toQColor(GamePalette::edgeOf(ArgbColor{kDestructiveEdge}, theme));
  } else {
    outline = toQColor(UiContext::of(this)->palette().outline);
  }
  QColor shown = base;
  // A disabled button darkens by 0.08 and takes precedence over hover, which lightens by 0.04.
  if (!isEnabled()) {
    shown = shiftLightness(base, -0.08);
  } else if (_hovered) {
    shown = shiftLightness(base, 0.04);
  }
  GameFaceStyle style;
  style.faceColor = shown;
  style.outlineColor = outline;
  style.radius = _options.radius.value_or(12.0);
  style.depth = depth();
  // While pressed, the face sinks by depth - 1 and loses its soft shadow.
  style.pressOffset = isDown() ? style.depth - 1.0 : 0.0;
  style.borderWidth = kFaceBorder;
  if (!isDown()) style.shadows = {kSoftShadow};
  style.highlight = true;
  return style;
}

QColor RoundedButton::labelColor() const {
  double alpha = 1.0;
  // The label is drawn at half opacity when the button is disabled or the accent's alpha is below
  // 0.9.
  if (!isEnabled() || (_options.color && _options.color->alphaF() < 0.9)) alpha = 0.5;
  return withAlpha(toQColor(GamePalette::labelOn(toArgb(baseFace()))), alpha);
}

void RoundedButton::refresh() {
  const double bw = adaptivePanelBorderWidth(this);
  const double d = depth();
  const double pad = _options.horizontalPadding.value_or(isCompactViewport(this) ? 10.0 : 12.0);
  // Vertical padding centres the label within the face. For example, border 1 and depth 3 give (2
  // + 16 - 4.4 - 3) / 2 = 5.3.
  const double v = _options.padVertically ? (2 * bw + 16 - 4.4 - d) / 2.0 : 0.0;
  // Horizontal padding applies only with a label. Icon-only buttons are centred by the two
  // stretches.
  const double q = _options.showLabel ? pad + bw - kFaceBorder : 0.0;
  const GameFaceStyle style = faceStyle();

  // Rebuild the row: [stretch] leading, gap, label, gap, trailing [stretch].
  while (QLayoutItem* item = _row->takeAt(0)) delete item;
  _row->addStretch(1);
  const int gap = int(std::lround(_options.iconGap));
  if (_leading) {
    _row->addWidget(_leading, 0, Qt::AlignVCenter);
    if (_options.showLabel) _row->addSpacing(gap);
  }
  _label->setVisible(_options.showLabel);
  // A stretch factor of 100 against the stretches' 1 gives the label nearly all the spare width.
  if (_options.showLabel) _row->addWidget(_label, 100);
  if (_trailing) {
    if (_options.showLabel) _row->addSpacing(gap);
    _row->addWidget(_trailing, 0, Qt::AlignVCenter);
  }
  _row->addStretch(1);
  // pressOffset moves from the bottom margin to the top margin, so the content sinks with the face
  // while the total stays depth. For example, a pressed button of depth 3 gets +2 on top and +1
  // below.
  _row->setContentsMargins(int(std::lround(kFaceBorder + q)),
                           int(std::lround(kFaceBorder + style.pressOffset + v)),
                           int(std::lround(kFaceBorder + q)),
                           int(std::lround(kFaceBorder + style.depth - style.pressOffset + v)));

  _label->setTextFont(UiContext::of(this)->font(effectiveFontSize(), QFont::Bold));
  _label->setColor(labelColor());
  _label->setMaxLines(_options.maxLines);

  auto* effect = WidgetShadow::of(this);
  effect->setRadius(style.radius);
  effect->setShadows(style.shadows);

  setCursor(isEnabled() ? QCursor(Qt::PointingHandCursor) : QCursor());
  if (!isEnabled()) unsetCursor();
  // For example, a fixed-height button with panel border 1.2 needs 46.4, so its minimum height
  // becomes 47.
  setMinimumHeight(int(std::ceil(effectiveHeight())));
  updateGeometry();
  update();
}

QSize RoundedButton::sizeHint() const {
  const QSize row = _row->sizeHint();
  // The row may ask for more height than the face, for example with a multi-line label, and then
  // wins.
  return QSize(row.width(), std::max(row.height(), int(std::ceil(effectiveHeight()))));
}

QSize RoundedButton::minimumSizeHint() const {
  const QSize row = _row->minimumSize();
  return QSize(row.width(), int(std::ceil(effectiveHeight())));
}

int RoundedButton::heightForWidth(int width) const {
  const int row =
      _row->hasHeightForWidth() ? _row->heightForWidth(width) : _row->sizeHint().height();
  return std::max(row, int(std::ceil(effectiveHeight())));
}

void RoundedButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintGameFace(painter, QRectF(rect()), faceStyle());
}

bool RoundedButton::event(QEvent* event) {
  if (event->type() == UiContext::changeEventType() || event->type() == QEvent::ParentChange) {
    refresh();
  }
  return QAbstractButton::event(event);
}

void RoundedButton::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  // Hover is ignored while disabled, and repeated enter events do not trigger another refresh.
  if (!isEnabled() || _hovered) return;
  _hovered = true;
  refresh();
}

void RoundedButton::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  if (!_hovered) return;
  _hovered = false;
  refresh();
}

void RoundedButton::changeEvent(QEvent* event) {
  QAbstractButton::changeEvent(event);
  if (event->type() == QEvent::EnabledChange) {
    // Disabling clears hover, so re-enabling does not show a stale hover tint.
    if (!isEnabled()) _hovered = false;
    refresh();
  }
}

HeaderIconButton::HeaderIconButton(const QString& label, QWidget* icon,
                                   std::function<void()> onPressed, double size, QWidget* parent)
    : RoundedButton(label, std::move(onPressed), headerIconOptions(), parent) {
  setLeading(icon);
  // The size is rounded and fixed, making the button a square.
  setFixedSize(int(std::lround(size)), int(std::lround(size)));
}

QColor headerGlyphColor(const AppTheme& theme, const QColor& color) {
  if (!theme.isLight()) return color;
  // On light themes, the colour is blended 55% toward black.
  return lerp(color, QColor::fromRgba(0xFF000000), 0.55);
}

RoundedButton* actionButton(const QString& key, const QString& label,
                            std::function<void()> onPressed, QWidget* leading) {
  RoundedButtonOptions options;
  options.fixedHeight = true;
  auto* button = new RoundedButton(label, std::move(onPressed), options);
  // The key becomes the object name so the button can be found by it.
  button->setObjectName(key);
  if (leading) button->setLeading(leading);
  return button;
}

}  // namespace zorvathan
