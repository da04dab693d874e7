/*
 * Builds a themed notification card and its parts: action buttons, a status icon, a spinner, and a
 * switcher that animates one banner out and the next in. NotificationBannerColors::of picks every
 * colour from the light or dark theme. The banner, action, icon and spinner read those colours
 * again when painting or on UI context and parent changes, so a theme switch recolours them. The
 * banner's outer margins leave room for its WidgetShadow around the painted card. The switcher
 * wraps its current child in a holder widget and moves and fades holders in and out.
 */
#include "ui/kit/notification_banner.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>

#include "ui/kit/text_block.h"
#include "ui/kit/widget_shadow.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

QColor argb(QRgb value) {
  return QColor::fromRgba(value);
}

// These margins lie outside the painted card. paintEvent insets the card by them, and the shadow's
// shape margins use them.
constexpr int kSideMargin = 16;
constexpr int kTopMargin = 8;

}  // namespace

NotificationBannerColors NotificationBannerColors::of(const AppTheme& theme) {
  if (theme.isLight()) {
    const std::array<QColor, 3> gold{argb(0xFFEFBE4E), argb(0xFFF6D27A), argb(0xFFFBE3A3)};
    // A positional aggregate, so the values must follow NotificationBannerColors' field order. The
    // second gradient is the first at 0xE6 alpha.
    return NotificationBannerColors{
        gold,
        {withAlpha(gold[0], 0xE6 / 255.0), withAlpha(gold[1], 0xE6 / 255.0),
         withAlpha(gold[2], 0xE6 / 255.0)},
        argb(0xFFF6D27A),
        argb(0xFFC9962B),
        argb(0xFFC8453B),
        argb(0xFF4A3305),
        argb(0xFF5C4413),
        argb(0xFF4A3305),
        argb(0xFF4A3305),
        argb(0x407A5A12),
        argb(0xFF4A3305)};
  }
  const std::array<QColor, 3> gold{argb(0xFF7C5410), argb(0xFFA87719), argb(0xFFC48D22)};
  return NotificationBannerColors{
      gold,
      {withAlpha(gold[0], 0xE6 / 255.0), withAlpha(gold[1], 0xE6 / 255.0),
       withAlpha(gold[2], 0xE6 / 255.0)},
      argb(0xFFA87719),
      argb(0xFFFFD264),
      argb(0x99FF8A80),
      argb(0xFFFFD264),
      argb(0xFFFFFFFF),
      argb(0xFFFFC850),
      argb(0xFFD7DEE6),
      argb(0x33000000),
      argb(0xFFFFDC82)};
}

QLinearGradient bannerGradient(const QRectF& box, const std::array<QColor, 3>& colours) {
  // A diagonal gradient from top-left to bottom-right, with its middle stop slightly past halfway.
  QLinearGradient gradient(box.topLeft(), box.bottomRight());
  gradient.setColorAt(0.0, colours[0]);
  gradient.setColorAt(0.52, colours[1]);
  gradient.setColorAt(1.0, colours[2]);
  return gradient;
}

NotificationBanner::NotificationBanner(QWidget* leading, const QString& title, QWidget* body,
                                       QList<QWidget*> actions, bool isError, QWidget* parent)
    : QWidget(parent),
      _isError(isError),
      _tall(body || !actions.isEmpty()),
      _title(new TextBlock(title)),
      _body(body),
      _leading(leading) {
  // The card's maximum width plus the two side margins it sits inside.
  setMaximumWidth(kMaxWidth + 2 * kSideMargin);
  auto* row = new QHBoxLayout(this);
  // Padding inside the card (12 at the sides, 10 at top and bottom) is added to the outer margins.
  // The bottom has no outer margin, so the card reaches the widget's bottom edge.
  row->setContentsMargins(kSideMargin + 12, kTopMargin + 10, kSideMargin + 12, 10);
  row->setSpacing(10);
  auto* column = new QVBoxLayout;
  column->setSpacing(0);
  column->addWidget(_title);
  if (_body) {
    column->addSpacing(2);
    column->addWidget(_body);
  }
  if (!actions.isEmpty()) {
    column->addSpacing(10);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    for (QWidget* action : actions) {
      QSizePolicy policy = action->sizePolicy();
      // An Ignored horizontal policy with stretch 1 gives every button an equal share of the row,
      // whatever its label width.
      policy.setHorizontalPolicy(QSizePolicy::Ignored);
      action->setSizePolicy(policy);
      buttons->addWidget(action, 1);
    }
    column->addLayout(buttons);
  }
  if (_leading) {
    // In a tall banner the leading widget is pinned to the top, 2 px down, by the stretch beneath
    // it. In a short banner it is centred vertically.
    if (_tall) {
      auto* holder = new QVBoxLayout;
      holder->setContentsMargins(0, 2, 0, 0);
      holder->addWidget(_leading);
      holder->addStretch(1);
      row->addLayout(holder);
    } else {
      row->addWidget(_leading, 0, Qt::AlignVCenter);
    }
  }
  // The texts stand at the top of the full height the row gives them: an aligned nested layout
  // would get only its preferred height, which counts wrapped lines as one.
  if (_tall) column->addStretch(1);
  row->addLayout(column, 1);

  // The shape margins match the card's inset, so the shadow follows the card rather than the whole
  // widget.
  auto* effect = new WidgetShadow(this);
  effect->setRadius(14);
  effect->setShapeMargins(QMarginsF(kSideMargin, kTopMargin, kSideMargin, 0));
  // Styles the banner now, and again on every ParentChange or UI context change (see event).
  refresh();
}

void NotificationBanner::refresh() {
  const UiContext* context = UiContext::of(this);
  const NotificationBannerColors colours = NotificationBannerColors::of(context->theme());
  _title->setTextFont(context->font(13, QFont::Bold));
  _title->setColor(colours.title);
  // Only a TextBlock body is recoloured; any other body keeps its own colours.
  if (auto* body = qobject_cast<TextBlock*>(_body)) body->setColor(colours.body);
  WidgetShadow::of(this)->setShadows({BoxShadow{colours.shadow, QPointF(0, 8), 18, 0}});
  update();
}

bool NotificationBanner::event(QEvent* event) {
  if (event->type() == UiContext::changeEventType() || event->type() == QEvent::ParentChange) {
    refresh();
  }
  return QWidget::event(event);
}

void NotificationBanner::paintEvent(QPaintEvent*) {
  // Colours are recomputed on each paint, so they follow the theme without any stored state.
  const NotificationBannerColors colours = NotificationBannerColors::of(appThemeOf(this));
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(kSideMargin, kTopMargin, -kSideMargin, 0);
  painter.setPen(QPen(_isError ? colours.errorBorder : colours.border, 1.0));
  painter.setBrush(bannerGradient(box, colours.background));
  // The half-pixel inset keeps the 1 px pen inside `box` and on whole pixels.
  painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

NotificationBannerAction::NotificationBannerAction(const QString& label,
                                                   std::function<void()> onPressed, QWidget* parent)
    : RoundedButton(label, std::move(onPressed), {}, parent) {
  RoundedButtonOptions options;
  options.height = 40;
  options.fontSize = 16;
  options.color = NotificationBannerColors::of(appThemeOf(this)).action;
  setOptions(options);
}

bool NotificationBannerAction::event(QEvent* event) {
  if (event->type() == UiContext::changeEventType() || event->type() == QEvent::ParentChange) {
    // Starts from the current options so only the colour changes.
    RoundedButtonOptions next = options();
    next.color = NotificationBannerColors::of(appThemeOf(this)).action;
    setOptions(next);
  }
  return RoundedButton::event(event);
}

NotificationBannerIcon::NotificationBannerIcon(bool isError, QWidget* parent)
    : QWidget(parent), _isError(isError) {
  setFixedSize(16, 16);
}

void NotificationBannerIcon::paintEvent(QPaintEvent*) {
  const QColor colour = NotificationBannerColors::of(appThemeOf(this)).icon;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  const QRectF disc(1.5, 1.5, 13, 13);
  QPainterPath path;
  path.addEllipse(disc);
  // The mark is cut out of the disc.
  QPainterPath mark;
  // The error mark is a bar above a dot; the other mark is a dot above a bar.
  if (_isError) {
    mark.addRoundedRect(QRectF(7.1, 4.2, 1.8, 5.2), 0.9, 0.9);
    mark.addEllipse(QRectF(7.05, 10.3, 1.9, 1.9));
  } else {
    mark.addEllipse(QRectF(7.05, 3.9, 1.9, 1.9));
    mark.addRoundedRect(QRectF(7.1, 6.7, 1.8, 5.3), 0.9, 0.9);
  }
  // Subtracting the mark leaves it as a hole, so the card shows through.
  painter.drawPath(path.subtracted(mark));
}

NotificationBannerSpinner::NotificationBannerSpinner(QWidget* parent)
    : QWidget(parent), _turn(new QVariantAnimation(this)) {
  setFixedSize(16, 16);
  _turn->setStartValue(0.0);
  _turn->setEndValue(360.0);
  _turn->setDuration(1000);
  // −1 loops forever, and each value change repaints.
  _turn->setLoopCount(-1);
  connect(_turn, &QVariantAnimation::valueChanged, this, [this] { update(); });
  _turn->start();
}

void NotificationBannerSpinner::paintEvent(QPaintEvent*) {
  const QColor colour = NotificationBannerColors::of(appThemeOf(this)).icon;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(colour, 2.0);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  const QRectF circle(1, 1, 14, 14);
  // Qt angles are in sixteenths of a degree and positive is counter-clockwise, so the negative
  // start turns the arc clockwise. The span covers three quarters of the circle.
  const int start = int(-_turn->currentValue().toDouble() * 16);
  painter.drawArc(circle, start, 270 * 16);
}

NotificationBannerSwitcher::NotificationBannerSwitcher(QWidget* parent) : QWidget(parent) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void NotificationBannerSwitcher::setChild(QWidget* child) {
  // Setting the same child again does nothing, so no animation restarts.
  if (child == _current) return;
  // A QPointer, so a holder deleted elsewhere reads null here.
  QPointer<QWidget> outgoing = _currentHolder;
  _current = child;
  _currentHolder = nullptr;
  if (child) {
    auto* holder = new QWidget(this);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    // The opacity effect is driven by place().
    holder->setGraphicsEffect(new QGraphicsOpacityEffect(holder));
    _currentHolder = holder;
    // With a transition, the holder starts invisible and raised; otherwise it goes straight to its
    // final place.
    place(holder, _transitionMs > 0 ? 0.0 : 1.0, true);
    holder->show();
    if (_transitionMs > 0) {
      auto* in = new QVariantAnimation(holder);
      in->setDuration(_transitionMs);
      in->setStartValue(0.0);
      in->setEndValue(1.0);
      in->setEasingCurve(QEasingCurve::OutCubic);
      connect(in, &QVariantAnimation::valueChanged, holder,
              [this, holder](const QVariant& v) { place(holder, v.toDouble(), true); });
      in->start(QAbstractAnimation::DeleteWhenStopped);
    }
  }
  if (outgoing) {
    // The outgoing holder no longer takes clicks while it fades out.
    outgoing->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (_transitionMs <= 0) {
      outgoing->deleteLater();
    } else {
      auto* out = new QVariantAnimation(outgoing);
      out->setDuration(_transitionMs);
      out->setStartValue(1.0);
      out->setEndValue(0.0);
      out->setEasingCurve(QEasingCurve::InCubic);
      QWidget* holder = outgoing;
      connect(out, &QVariantAnimation::valueChanged, holder,
              [this, holder](const QVariant& v) { place(holder, v.toDouble(), false); });
      // The holder is deleted after fading out, and its animation child goes with it.
      connect(out, &QVariantAnimation::finished, holder, &QObject::deleteLater);
      out->start();
    }
  }
  // The size hints now follow the new current holder.
  updateGeometry();
}

void NotificationBannerSwitcher::place(QWidget* holder, double progress, bool) {
  const int h = holder->layout()->hasHeightForWidth() ? holder->layout()->heightForWidth(width())
                                                      : holder->sizeHint().height();
  const int total = height();
  // Centred vertically, then shifted up by 18% of its height at progress 0. Example: total 100, h
  // 60 gives y 20 at progress 1 and 9.2 (drawn at 9) at progress 0. The outgoing holder also rises
  // as it fades.
  const double y = (total - h) / 2.0 - 0.18 * h * (1.0 - progress);
  holder->setGeometry(0, int(std::lround(y)), width(), h);
  if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(holder->graphicsEffect())) {
    effect->setOpacity(progress);
  }
}

QSize NotificationBannerSwitcher::sizeHint() const {
  // Only the current holder counts; an outgoing one does not affect the hints.
  return _currentHolder ? _currentHolder->sizeHint() : QSize(0, 0);
}

QSize NotificationBannerSwitcher::minimumSizeHint() const {
  return _currentHolder ? _currentHolder->minimumSizeHint() : QSize(0, 0);
}

int NotificationBannerSwitcher::heightForWidth(int width) const {
  if (!_currentHolder) return 0;
  QLayout* layout = _currentHolder->layout();
  return layout->hasHeightForWidth() ? layout->heightForWidth(width) : layout->sizeHint().height();
}

void NotificationBannerSwitcher::resizeEvent(QResizeEvent*) {
  // Snaps the current holder to its final place. A fade-in still running places it again on its
  // next value.
  if (_currentHolder) place(_currentHolder, 1.0, true);
}

}  // namespace zorvathan
