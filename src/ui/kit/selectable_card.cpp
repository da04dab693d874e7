/*
 * Builds a rounded card with a main area that reports completed left clicks through a callback and
 * optional action widgets on its right, plus a centred icon button for those actions. setSelected
 * fades a shown selection amount from its current value towards 0 or 1, and paintEvent draws the
 * fill, border colour and border width from that amount and the current theme, so a theme change
 * only needs a repaint.
 */
#include "ui/kit/selectable_card.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "ui/kit/app_icons.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/widget_shadow.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

constexpr double kRadius = 16.0;
constexpr QRgb kSelectionGold = 0xFFB48C3C;

// Calls back on a completed click anywhere inside it, children included.
class TapArea : public QWidget {
 public:
  TapArea(std::function<void()> onTap, QWidget* parent)
      : QWidget(parent), _onTap(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
  }

  void setOnTap(std::function<void()> onTap) { _onTap = std::move(onTap); }

 protected:
  // Only a left press arms the area and any other button disarms it, so a right press followed by
  // a left release is not a tap.
  void mousePressEvent(QMouseEvent* event) override { _armed = event->button() == Qt::LeftButton; }
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Qt sends the release to the widget that took the press even after the pointer has left it,
    // so the rect check rejects a drag that ends outside.
    const bool tapped =
        _armed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    _armed = false;
    if (tapped && _onTap) _onTap();
  }

 private:
  std::function<void()> _onTap;
  bool _armed = false;
};

}  // namespace

SelectableCard::SelectableCard(bool selected, std::function<void()> onTap,
                               const QList<QWidget*>& actions, QWidget* content,
                               const QString& tapKey, QWidget* parent)
    : QWidget(parent),
      _selected(selected),
      _amount(selected ? 1.0 : 0.0),
      _fade(new QVariantAnimation(this)),
      _tapArea(new TapArea(std::move(onTap), this)) {
  _tapArea->setObjectName(tapKey);
  auto* tapLayout = new QVBoxLayout(_tapArea);
  tapLayout->setContentsMargins(0, 0, 0, 0);
  // Clicks on the content reach the tap area.
  content->setAttribute(Qt::WA_TransparentForMouseEvents);
  tapLayout->addWidget(content);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(14, 14, 14, 14);
  row->setSpacing(10);
  // Stretch 1 gives the tap area all spare width, which pushes the action buttons to the right
  // edge.
  row->addWidget(_tapArea, 1, Qt::AlignTop);
  if (!actions.isEmpty()) {
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    for (QWidget* action : actions) buttons->addWidget(action, 0, Qt::AlignTop);
    row->addLayout(buttons);
    row->setAlignment(buttons, Qt::AlignTop);
  }

  _fade->setDuration(200);
  _fade->setEasingCurve(QEasingCurve::OutCubic);
  connect(_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    _amount = value.toDouble();
    update();
  });

  auto* shadows = new WidgetShadow(this);
  shadows->setRadius(kRadius);
  shadows->setShadows(panelShadows());
}

void SelectableCard::setSelected(bool selected) {
  // Returning early keeps a repeated call from restarting the fade.
  if (selected == _selected) return;
  _selected = selected;
  _fade->stop();
  // The fade starts from the amount shown now, so reversing mid-fade turns back smoothly instead
  // of jumping: deselecting at amount 0.6 fades from 0.6 to 0 over the full 200 ms.
  _fade->setStartValue(_amount);
  _fade->setEndValue(selected ? 1.0 : 0.0);
  _fade->start();
}

QColor SelectableCard::textColor(const AppTheme& theme, bool selected, const QColor& color,
                                 double alpha) {
  if (!selected) return color;
  return withAlpha(toQColor(theme.selectedGold()), alpha);
}

QColor SelectableCard::fillColor(const AppTheme& theme, double t) {
  // Blends the palette's panel colour towards the fixed gold at 18% alpha, and lerp blends alpha
  // too, so at t = 0.5 the fill sits halfway between the two in every channel.
  return lerp(toQColor(GamePalette::of(theme).panel),
              withAlpha(QColor::fromRgba(kSelectionGold), 0.18), t);
}

QColor SelectableCard::borderColor(const AppTheme& theme, double t) {
  return lerp(toQColor(GamePalette::of(theme).outline),
              withAlpha(QColor::fromRgba(kSelectionGold), 0.45), t);
}

double SelectableCard::borderWidth(double t) {
  // Grows from 1 at t = 0 to 1.5 at t = 1.
  return 1.0 + 0.5 * t;
}

void SelectableCard::paintEvent(QPaintEvent*) {
  const AppTheme& theme = appThemeOf(this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double width = borderWidth(_amount);
  // Insetting by half the pen width keeps the stroke inside the widget, and the corner radius
  // shrinks by the same half so the outer edge keeps kRadius. At t = 1 the inset is 0.75 and the
  // radius is 15.25.
  const QRectF box = QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2);
  painter.setPen(QPen(borderColor(theme, _amount), width));
  painter.setBrush(fillColor(theme, _amount));
  painter.drawRoundedRect(box, kRadius - width / 2, kRadius - width / 2);
}

bool SelectableCard::event(QEvent* event) {
  if (event->type() == UiContext::changeEventType()) update();
  return QWidget::event(event);
}

CardActionButton::CardActionButton(std::function<void()> onPressed, StyledIconBadge* badge,
                                   QWidget* parent)
    : QAbstractButton(parent), _badge(badge) {
  _badge->setParent(this);
  setCursor(Qt::PointingHandCursor);
  setMinimumSize(36, 36);
  // The callback is moved into the lambda and checked there, so a null callback makes clicks do
  // nothing.
  connect(this, &QAbstractButton::clicked, this, [onPressed = std::move(onPressed)] {
    if (onPressed) onPressed();
  });
}

QSize CardActionButton::sizeHint() const {
  const QSize badge = _badge->sizeHint();
  return {std::max(36, badge.width()), std::max(36, badge.height())};
}

// The button paints nothing itself; the badge child is its whole look.
void CardActionButton::paintEvent(QPaintEvent*) {}

void CardActionButton::resizeEvent(QResizeEvent*) {
  const QSize badge = _badge->sizeHint();
  // Centres the badge at its size hint, so a 24 x 24 badge in a 36 x 36 button sits at (6, 6).
  _badge->setGeometry((width() - badge.width()) / 2, (height() - badge.height()) / 2, badge.width(),
                      badge.height());
}

}  // namespace zorvathan
