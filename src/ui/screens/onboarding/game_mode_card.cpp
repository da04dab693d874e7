/*
 * Draws one expandable card of a mode list as a clickable button. The constructor lays out a
 * header row (badge, title and subtitle, chevron) above a details block (rule, detail text, tags)
 * that is visible only while the card is open. A click only calls the owner's onTap; the owner
 * opens or closes the card with setExpanded, which animates _openness over 200 ms. Each animated
 * value drives the details' opacity, the chevron's turn and the background blend, while fonts and
 * text colours switch at once with _expanded. A UiContext change re-reads the theme's colours and
 * fonts and rebuilds the tags for the window size.
 */
#include "ui/screens/onboarding/game_mode_card.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "ui/kit/layout_helpers.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/text_block.h"
#include "ui/screens/onboarding/onboarding_kit.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

// The fill and border colour of an open card; paintEvent blends towards it in step with _openness.
constexpr QRgb kOpenGold = 0xFFB48C3C;

// A right chevron that turns a quarter down when its card is open.
class CardChevron : public QWidget {
 public:
  CardChevron() { setFixedSize(20, 20); }
  // turn runs from 0 to 1 and maps to 0 to 90 degrees of rotation.
  void setLook(double turn, QColor colour) {
    _turn = turn;
    _colour = colour;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Rotation is about the centre. In Qt's y-down coordinates, +90 degrees turns the
    // right-pointing chevron to point down. The right-to-left mirror is applied before the
    // rotation, so an open card points down in both directions.
    painter.translate(width() / 2.0, height() / 2.0);
    // Points along the reading direction when closed.
    if (layoutDirection() == Qt::RightToLeft) painter.scale(-1, 1);
    painter.rotate(90.0 * _turn);
    QPainterPath path;
    path.moveTo(-2.5, -5);
    path.lineTo(2.5, 0);
    path.lineTo(-2.5, 5);
    painter.setPen(QPen(_colour, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
  }

 private:
  double _turn = 0;
  QColor _colour;
};

// A tag: its label on a small box tinted with the secondary text colour.
class ModeTag : public QWidget {
 public:
  ModeTag(const QString& label, bool fullWidth) : _label(label) {
    setSizePolicy(fullWidth ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
  }
  QSize sizeHint() const override {
    const QFontMetricsF metrics(font());
    // Leaves 10 px of padding on each side of the label and 5 px above and below it.
    return QSize(int(metrics.horizontalAdvance(_label) + 20), int(metrics.height() + 10));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The tone is read at every paint, so a theme change shows without rebuilding the tag.
    const QColor tone = secondaryTextColor(UiContext::of(this)->theme());
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(tone, 0.14));
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
    painter.setPen(tone);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, _label);
  }

 private:
  QString _label;
};

}  // namespace

// _openness starts at its end value, so a card created open or closed shows no animation.
// _detailsOpacity is declared last among the members, so _details already exists when it becomes
// the effect's parent.
GameModeCard::GameModeCard(const QString& title, const QString& subtitle, const QString& details,
                           const QStringList& tags, QWidget* badge, bool expanded,
                           std::function<void()> onTap, QWidget* parent)
    : QAbstractButton(parent),
      _expanded(expanded),
      _openness(expanded ? 1.0 : 0.0),
      _blend(new QVariantAnimation(this)),
      _badge(badge),
      _title(new TextBlock(title)),
      _subtitle(new TextBlock(subtitle)),
      _chevron(new CardChevron),
      _details(new QWidget),
      _rule(new QWidget),
      _detailText(new TextBlock(details)),
      _tagLabels(tags),
      _detailsOpacity(new QGraphicsOpacityEffect(_details)) {
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(title);
  // A button's own policy will not shrink below the width the open details take on one line.
  setSizePolicy(heightFollowsWidthPolicy());
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(14, 12, 14, 12);
  column->setSpacing(10);
  auto* header = new QHBoxLayout;
  header->setSpacing(12);
  header->addWidget(_badge, 0, Qt::AlignVCenter);
  auto* names = new QVBoxLayout;
  names->setSpacing(2);
  _title->setMaxLines(2);
  _subtitle->setMaxLines(2);
  names->addWidget(_title);
  names->addWidget(_subtitle);
  header->addLayout(names, 1);
  header->addWidget(_chevron, 0, Qt::AlignVCenter);
  column->addLayout(header);

  auto* detailColumn = new QVBoxLayout(_details);
  detailColumn->setContentsMargins(0, 0, 0, 0);
  detailColumn->setSpacing(10);
  _rule->setFixedHeight(1);
  _rule->setAutoFillBackground(true);
  detailColumn->addWidget(_rule);
  detailColumn->addWidget(_detailText);
  // The details widget takes ownership of the effect; _detailsOpacity stays as the handle used to
  // change its opacity.
  _details->setGraphicsEffect(_detailsOpacity);
  _details->setVisible(expanded);
  column->addWidget(_details);

  // Only the duration is fixed here; setExpanded sets the start and end values before each run.
  _blend->setDuration(200);
  connect(_blend, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    _openness = value.toDouble();
    _detailsOpacity->setOpacity(_openness);
    _refreshLook();
  });
  // A click only reports the tap; whether the card opens is decided by the owner.
  connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
    if (onTap) onTap();
  });
  // Called last because _placeTags adds to the details' layout built above.
  _readContext();
}

// The blend starts from the current _openness, so a reversal mid-run continues from where it was:
// a close at 0.4 runs from 0.4 to 0 over the full 200 ms. The details are shown or hidden at once,
// so on closing only the background and chevron fade.
void GameModeCard::setExpanded(bool expanded) {
  if (expanded == _expanded) return;
  _expanded = expanded;
  _details->setVisible(expanded);
  _blend->stop();
  _blend->setStartValue(_openness);
  _blend->setEndValue(expanded ? 1.0 : 0.0);
  _blend->start();
  _refreshLook();
  // The card's height changes with the details, so its layout must query it again.
  updateGeometry();
}

bool GameModeCard::showsBadge() const {
  // isHidden reflects this widget's own hidden flag, which resizeEvent sets, not whether an
  // ancestor is shown.
  return !_badge->isHidden();
}

bool GameModeCard::showsChevron() const {
  return !_chevron->isHidden();
}

bool GameModeCard::showsDetails() const {
  return !_details->isHidden();
}

QSize GameModeCard::sizeHint() const {
  return layout()->sizeHint();
}

QSize GameModeCard::minimumSizeHint() const {
  // A width of 60 lets the card shrink far below its content's width while keeping the layout's
  // minimum height.
  return QSize(60, layout()->minimumSize().height());
}

int GameModeCard::heightForWidth(int width) const {
  return layout()->heightForWidth(width);
}

void GameModeCard::resizeEvent(QResizeEvent* event) {
  QAbstractButton::resizeEvent(event);
  // Narrow cards keep their words and drop the badge first, then the chevron.
  const int inner = width() - 28;
  _badge->setVisible(inner >= 160);
  _chevron->setVisible(inner >= 120);
}

bool GameModeCard::event(QEvent* event) {
  // Made outside the window, the card first read the fallback theme and a phone-sized window.
  if (event->type() == UiContext::changeEventType()) _readContext();
  return QAbstractButton::event(event);
}

void GameModeCard::_readContext() {
  const UiContext& ui = *UiContext::of(this);
  QPalette rulePalette = _rule->palette();
  rulePalette.setColor(QPalette::Window, withAlpha(primaryTextColor(ui.theme()), 0.12));
  _rule->setPalette(rulePalette);
  _detailText->setTextFont(ui.font(14));
  _detailText->setColor(secondaryTextColor(ui.theme()));
  _placeTags();
  _refreshLook();
}

void GameModeCard::_placeTags() {
  const UiContext& ui = *UiContext::of(this);
  // The previous tag widget is deleted first, which also removes it from the details' layout; on
  // the first call _tags is null and nothing is deleted.
  delete _tags;
  // Phone-sized windows get a plain column whose tags expand to full width; other windows get a
  // flowing row of fixed-size tags.
  const bool phone = isPhoneViewport(this);
  FlowRow* flow = phone ? nullptr : new FlowRow(8, 8);
  QWidget* column = flow;
  if (!flow) {
    column = new QWidget;
    auto* rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(10);
  }
  for (const QString& tag : std::as_const(_tagLabels)) {
    auto* item = new ModeTag(tag, phone);
    item->setFont(ui.font(12, QFont::DemiBold));
    if (flow) {
      flow->addWidget(item);
    } else {
      column->layout()->addWidget(item);
    }
  }
  _tags = column;
  // Appended after the rule and the detail text, so the tags always close the details.
  _details->layout()->addWidget(_tags);
}

void GameModeCard::_refreshLook() {
  const UiContext& ui = *UiContext::of(this);
  const AppTheme& theme = ui.theme();
  const QColor gold = toQColor(theme.selectedGold());
  _title->setTextFont(ui.font(16, _expanded ? QFont::Bold : QFont::DemiBold));
  _title->setColor(_expanded ? gold : primaryTextColor(theme));
  _subtitle->setTextFont(ui.font(13));
  _subtitle->setColor(_expanded ? withAlpha(gold, 0.7) : secondaryTextColor(theme));
  // _chevron is created as a CardChevron in the constructor; its turn follows _openness, while its
  // colour switches with _expanded.
  static_cast<CardChevron*>(_chevron)->setLook(
      _openness, _expanded ? gold : withAlpha(secondaryTextColor(theme), 0.5));
  update();
}

void GameModeCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor faint = withAlpha(selectionTone(UiContext::of(this)->theme()), 0.55);
  const QColor open = withAlpha(QColor::fromRgba(kOpenGold), 0.18);
  // At openness 0 the card has the faint selection tone and no border. At 0.5 the fill is halfway
  // to the 18 % gold, and the border's alpha is 0.45 * 0.5 = 0.225.
  painter.setBrush(lerp(faint, open, _openness));
  if (_openness > 0) {
    painter.setPen(QPen(withAlpha(QColor::fromRgba(kOpenGold), 0.45 * _openness), 1));
  } else {
    painter.setPen(Qt::NoPen);
  }
  // Inset by half a pixel so the 1 px border lands on whole pixels inside the widget.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

}  // namespace zorvathan
