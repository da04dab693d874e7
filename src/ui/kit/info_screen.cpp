/*
 * Provides the frame of information-style screens and small widgets used inside them. InfoScreen
 * keeps a four-slot column (header, gap, body, bottom padding) over a backdrop. A subclass builds
 * its parts in arrange and hands them over with setHeader and setBody. ensureArranged calls
 * arrange before the first showing and whenever the wide/narrow choice flips, and placeColumn then
 * centres the column within the insets. ThinScrollArea restyles its scroll bar from the theme,
 * PanelCard paints the panel decoration with its shadows in its own bottom margin, ActivitySpinner
 * turns on a timer, and SelectableText caches its height for a width.
 */
#include "ui/kit/info_screen.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "ui/kit/backgrounds.h"
#include "ui/kit/layout_helpers.h"
#include "ui/kit/screen_header.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/widget_shadow.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

constexpr int kMaxContentWidth = 1400;
// The extra bottom margin in PanelCard that holds the panel shadows.
constexpr int kShadowRoom = 12;

}  // namespace

InfoScreen::InfoScreen(bool showEdgeOrnaments, QWidget* parent)
    : QWidget(parent), _backdrop(new BackgroundGlows(showEdgeOrnaments, this)) {
  _column = new QWidget(this);
  _column->setObjectName(QStringLiteral("info-screen-column"));
  _columnLayout = new QVBoxLayout(_column);
  _columnLayout->setContentsMargins(0, 0, 0, 0);
  _columnLayout->setSpacing(0);
  // Slots: header, gap, body, bottom spacer.
  _columnLayout->addSpacing(0);
  _columnLayout->addSpacing(15);
  _columnLayout->addSpacing(0);
  _columnLayout->addWidget(new BottomPadding);
}

// The wide arrangement needs a wide layout in a window that is not phone-sized.
bool InfoScreen::wideArrangementFor(const QWidget* widget) {
  return useWideLayout(widget) && !isPhoneViewport(widget);
}

void InfoScreen::setHeader(ScreenHeader* header) {
  // The first call removes the placeholder spacing, which has no widget; later calls delete the
  // previous header at once.
  QLayoutItem* old = _columnLayout->takeAt(0);
  if (old) {
    delete old->widget();
    delete old;
  }
  _header = header;
  _columnLayout->insertWidget(0, header);
}

void InfoScreen::setBody(QWidget* body) {
  QLayoutItem* old = _columnLayout->takeAt(2);
  if (old) {
    delete old->widget();
    delete old;
  }
  _body = body;
  // Stretch 1 makes the body take the height left over by the header and gap.
  _columnLayout->insertWidget(2, body, 1);
}

void InfoScreen::setHeaderGap(int gap) {
  QLayoutItem* old = _columnLayout->takeAt(1);
  // Only the spacer item is deleted; it owns no widget.
  delete old;
  _columnLayout->insertSpacing(1, gap);
}

void InfoScreen::setInsets(int top, int bottom) {
  _top = top;
  _bottom = bottom;
  placeColumn();
}

void InfoScreen::ensureArranged() {
  const bool wide = wideArrangementFor(this);
  // _wide starts empty, so the first call always arranges; after that, only a crossing between
  // wide and narrow does.
  if (_wide == wide) return;
  _wide = wide;
  arrange(wide);
  // The parts just made or moved read the window's theme and language.
  UiContext::announce(this);
  refresh();
  // The side insets depend on the arrangement, so the column is placed again.
  placeColumn();
}

void InfoScreen::placeColumn() {
  const int side = isWide() ? 24 : 16;
  const int available = std::max(0, width() - 2 * side);
  // A 2000-wide screen in the wide arrangement has 1952 available, capped at 1400 and placed at x
  // 300. A 390-wide narrow one gets 358 at x 16.
  const int w = isWide() ? std::min(available, kMaxContentWidth) : available;
  // The height excludes the top and bottom insets and never goes below zero.
  _column->setGeometry((width() - w) / 2, _top, w, std::max(0, height() - _top - _bottom));
}

void InfoScreen::resizeEvent(QResizeEvent* event) {
  // The backdrop always fills the whole screen.
  _backdrop->setGeometry(rect());
  ensureArranged();
  // The column is placed even when the arrangement is unchanged, because the width changed.
  placeColumn();
  QWidget::resizeEvent(event);
}

void InfoScreen::showEvent(QShowEvent* event) {
  ensureArranged();
  QWidget::showEvent(event);
}

bool InfoScreen::event(QEvent* event) {
  // Testing _wide checks whether an arrangement has happened yet. Before that, arrange builds the
  // parts fresh anyway, so no refresh is needed.
  if (event->type() == UiContext::changeEventType() && _wide) refresh();
  // Polish arrives before the first showing, so the parts exist before the screen is laid out.
  if (event->type() == QEvent::Polish && !_wide) ensureArranged();
  return QWidget::event(event);
}

ThinScrollArea::ThinScrollArea(QWidget* content, QWidget* parent) : QScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  // The content is resized to the viewport, and with the horizontal bar off it fills the width.
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  viewport()->setAutoFillBackground(false);
  setAutoFillBackground(false);
  // This clears any style sheet on the area itself; the bar gets its own in refresh.
  setStyleSheet(QString());
  if (content) {
    setWidget(content);
    content->setAutoFillBackground(false);
  }
  refresh();
}

void ThinScrollArea::setThumbColor(const QColor& color) {
  _thumb = color;
  refresh();
}

bool ThinScrollArea::event(QEvent* event) {
  // The default thumb colour comes from the theme found for this widget, so it is read again on
  // theme changes and when the area moves under another parent.
  if (event->type() == UiContext::changeEventType() || event->type() == QEvent::ParentChange) {
    refresh();
  }
  return QScrollArea::event(event);
}

void ThinScrollArea::refresh() {
  // A colour given with setThumbColor wins; otherwise the thumb is the primary text colour at 45%
  // opacity.
  const QColor thumb = _thumb.value_or(withAlpha(primaryTextColor(appThemeOf(this)), 0.45));
  // Track margin 3 along the bar, a 3-wide thumb of radius 1.5 and at least 18 long.
  verticalScrollBar()->setStyleSheet(
      QStringLiteral("QScrollBar:vertical { background: transparent; width: 5px; margin: 3px 0 "
                     "3px 0; }"
                     "QScrollBar::handle:vertical { background: %1; min-height: 18px; "
                     "border-radius: 1px; margin: 0 1px 0 1px; }"
                     "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; "
                     "}"
                     "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { "
                     "background: transparent; }")
          .arg(thumb.name(QColor::HexArgb)));
}

PanelCard::PanelCard(QWidget* child, int padding, double radius, QWidget* parent)
    : QWidget(parent), _radius(radius) {
  auto* layout = new QVBoxLayout(this);
  // The bottom margin gets kShadowRoom more, so the child stays above the shadow band.
  layout->setContentsMargins(padding, padding, padding, padding + kShadowRoom);
  layout->setSpacing(0);
  setChild(child);
}

void PanelCard::setChild(QWidget* child) {
  // The previous child is deleted at once. _child is a QPointer, so a child deleted elsewhere
  // reads as null here.
  if (_child) delete _child;
  _child = child;
  if (child) layout()->addWidget(child);
}

void PanelCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const AppTheme& theme = appThemeOf(this);
  const GamePalette& palette = GamePalette::of(theme);
  // The shadows fall into the card's own bottom margin: a graphics effect would break the
  // painting of the buttons (which have effects of their own) inside the card.
  const QRectF box = QRectF(rect()).adjusted(0, 0, 0, -kShadowRoom);
  paintBoxShadows(painter, box, _radius, panelShadows());
  painter.setPen(Qt::NoPen);
  painter.setBrush(toQColor(palette.panel));
  painter.drawRoundedRect(box, _radius, _radius);
  // Dark themes also get an outline stroke.
  if (!theme.isLight()) {
    const double border = adaptivePanelBorderWidth(this);
    // A stroke is centred on its path, so the path is inset by half the width to keep the stroke
    // inside the box. Border 2 with radius 12 strokes at inset 1 with radius 11.
    const double half = border / 2.0;
    painter.setPen(QPen(toQColor(palette.outline), border));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box.adjusted(half, half, -half, -half), _radius - half, _radius - half);
  }
}

}  // namespace zorvathan

namespace zorvathan {

ActivitySpinner::ActivitySpinner(double radius, QWidget* parent)
    : QWidget(parent), _radius(radius) {
  setObjectName(QStringLiteral("activity-spinner"));
  auto* timer = new QTimer(this);
  // At 16 ms per tick and 8 degrees each, one turn takes 45 ticks, about 0.72 s.
  timer->setInterval(16);
  connect(timer, &QTimer::timeout, this, [this] {
    _angle = (_angle + 8) % 360;
    update();
  });
  timer->start();
}

QSize ActivitySpinner::sizeHint() const {
  // This leaves room for the 2.5-wide pen around the circle: radius 10 gives 24.
  const int side = int(std::ceil(2 * _radius + 4));
  return {side, side};
}

void ActivitySpinner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(primaryTextColor(appThemeOf(this)), 2.5, Qt::SolidLine, Qt::RoundCap));
  const QRectF arc(width() / 2.0 - _radius, height() / 2.0 - _radius, 2 * _radius, 2 * _radius);
  // drawArc takes sixteenths of a degree; negating the angle turns the 270-degree arc clockwise as
  // _angle grows.
  painter.drawArc(arc, -_angle * 16, 270 * 16);
}

}  // namespace zorvathan

namespace zorvathan {

SelectableText::SelectableText(QWidget* parent) : QTextBrowser(parent) {
  setFrameShape(QFrame::NoFrame);
  // Clicked links are not followed; they only emit anchorClicked.
  setOpenLinks(false);
  setOpenExternalLinks(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // There are no scroll bars because the widget grows to its content height instead.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard |
                          Qt::LinksAccessibleByMouse);
  viewport()->setAutoFillBackground(false);
  setAutoFillBackground(false);
  setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; }"));
  document()->setDocumentMargin(0);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  // Any edit drops the cached height and asks the layout to query it again.
  connect(document(), &QTextDocument::contentsChanged, this, [this] {
    _cachedWidth = -1;
    updateGeometry();
  });
}

void SelectableText::changeEvent(QEvent* event) {
  // A new font changes how the text lays out, so the cached height is dropped.
  if (event->type() == QEvent::FontChange) {
    _cachedWidth = -1;
    updateGeometry();
  }
  QTextBrowser::changeEvent(event);
}

void SelectableText::setTextColor(const QColor& color) {
  QPalette palette = this->palette();
  palette.setColor(QPalette::Text, color);
  // A transparent base keeps whatever is behind the text visible.
  palette.setColor(QPalette::Base, Qt::transparent);
  setPalette(palette);
}

int SelectableText::heightForWidth(int width) const {
  // Laying out a long licence text is not cheap: the last answer is kept.
  if (width != _cachedWidth) {
    // The document is laid out at this width; the cache fields are mutable so this const method
    // can keep the result.
    document()->setTextWidth(width);
    _cachedWidth = width;
    _cachedHeight = int(std::ceil(document()->size().height()));
  }
  return _cachedHeight;
}

QSize SelectableText::sizeHint() const {
  // Before the first resize, width() may be small, so the hint assumes at least 200.
  const int w = std::max(width(), 200);
  return {w, heightForWidth(w)};
}

QSize SelectableText::minimumSizeHint() const {
  return {40, 0};
}

void SelectableText::resizeEvent(QResizeEvent* event) {
  QTextBrowser::resizeEvent(event);
  // When the height needed at the new width differs from the current one, the layout is asked to
  // resize the widget.
  if (heightForWidth(width()) != height()) updateGeometry();
}

}  // namespace zorvathan
