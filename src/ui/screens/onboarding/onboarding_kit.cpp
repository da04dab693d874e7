/*
 * Shared widgets and painting helpers for the onboarding screens. Board helpers draw an
 * eight-by-eight board from one board theme and its tile picture, with an optional per-square
 * overlay and pieces on top. OnboardingChoiceFace, step tabs and labels share one
 * selected/unselected look: a raised face in the palette's tab colour or a sunken well. Panels,
 * points, chips, badges and mock buttons read fonts and colours from the widget's UiContext,
 * several of them again on context or direction change. FlowRow wraps its children into lines and
 * reports its height for a given width.
 */
#include "ui/screens/onboarding/onboarding_kit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "l10n/app_localizations.h"
#include "ui/kit/board_frame.h"
#include "ui/kit/game_face.h"
#include "ui/kit/mistake_puzzle_board.h"
#include "ui/kit/rounded_button.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/text_block.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

// Loaded once on first use; if the resource does not load, the image is null and board rows fall
// back to flat tile colours.
const QImage& lessonBoardPicture() {
  static const QImage picture(QStringLiteral(":/") + onboardingBoardTheme().boardAssetPath());
  return picture;
}

// Dereferences the widget's context without a check, so every widget passed here must have a
// UiContext.
const UiContext& ui(const QWidget* widget) {
  return *UiContext::of(widget);
}

}  // namespace

QSizePolicy heightFollowsWidthPolicy() {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  return policy;
}

// Caps only wide layouts: available 900 with max 720 gives 720, while 450 stays 450 even when it
// is above the max.
double onboardingDesktopCappedWidth(double available, double maxWidth) {
  return available > 500 ? std::min(maxWidth, available) : available;
}

const BoardTheme& onboardingBoardTheme() {
  // Chosen once by name; if no theme has that name the first theme is used, which requires
  // boardThemes() to be non-empty.
  static const BoardTheme theme = [] {
    for (const BoardTheme& candidate : boardThemes()) {
      if (candidate.name == QStringLiteral("Mahogany")) return candidate;
    }
    return boardThemes().front();
  }();
  return theme;
}

QColor onboardingBoardTileColor(int row, int col) {
  const BoardTheme& theme = onboardingBoardTheme();
  // Squares where row plus column is even are light, so the top-left square (0, 0) is light.
  return toQColor((row + col) % 2 == 0 ? theme.lightSquare : theme.darkSquare);
}

QColor onboardingBoardFrameColor() {
  return toQColor(onboardingBoardTheme().frame);
}

void paintOnboardingBoard(QPainter& painter, const QRectF& box, const SquareOverlay& overlay) {
  // Rows are cell high with cell equal to width/8, so the painted board is square whatever the
  // box's height.
  const double cell = box.width() / 8.0;
  for (int row = 0; row < 8; ++row) {
    paintOnboardingBoardRow(painter, QRectF(box.left(), box.top() + row * cell, box.width(), cell),
                            row);
  }
  // Overlays are painted after every row, so tinted squares cover the tile picture; a null overlay
  // leaves the plain board.
  if (!overlay) return;
  for (int row = 0; row < 8; ++row) {
    for (int col = 0; col < 8; ++col) {
      if (std::optional<QColor> colour = overlay(row, col)) {
        painter.fillRect(QRectF(box.left() + col * cell, box.top() + row * cell, cell, cell),
                         *colour);
      }
    }
  }
}

void paintOnboardingBoardRow(QPainter& painter, const QRectF& box, int row) {
  const double cell = box.width() / 8.0;
  const QImage& picture = lessonBoardPicture();
  // Saving and restoring keeps the smooth-scaling hint from leaking into the caller's painter.
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  for (int col = 0; col < 8; ++col) {
    // One pixel of overlap hides the seams between squares at fractional sizes.
    const QRectF square(box.left() + col * cell, box.top(), cell + 0.5, box.height() + 0.5);
    painter.fillRect(square, onboardingBoardTileColor(row, col));
    if (!picture.isNull()) {
      painter.drawImage(square, picture,
                        BoardTileImage::sourceRect(QSizeF(picture.size()), row * 8 + col));
    }
  }
  painter.restore();
}

void paintLessonPiece(QPainter& painter, const QRectF& square, double scale,
                      const QString& pieceTheme, ChessPieceType type, Player side) {
  // The piece is scaled and centred in its square: a 40-pixel square at scale 0.85 gives a
  // 34-pixel piece inset 3 pixels on each side.
  const double size = square.width() * scale;
  const QRectF box(square.center().x() - size / 2, square.center().y() - size / 2, size, size);
  ChessPiece piece;
  piece.type = type;
  piece.player = side;
  drawPiecePicture(painter, box, pieceTheme, piece);
}

QString lessonPieceTheme(const QWidget* widget) {
  return pieceThemeFor(widget);
}

void paintOnboardingChoiceFace(QPainter& painter, const QRectF& box, bool selected, double radius,
                               const QWidget* context) {
  // Unselected choices are drawn as a sunken well; selected ones as a raised face in the palette's
  // tab colour.
  if (!selected) {
    paintGameWell(painter, box, radius, context);
    return;
  }
  const AppTheme& theme = ui(context).theme();
  const GamePalette& palette = ui(context).palette();
  GameFaceStyle style;
  style.faceColor = toQColor(palette.tab);
  style.outlineColor = toQColor(GamePalette::edgeOf(palette.tab, theme));
  style.radius = radius;
  style.depth = 2.0;
  style.borderWidth = 1.6;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  paintGameFace(painter, box, style);
  painter.restore();
}

QColor onboardingChoiceLabelColor(const QWidget* context, bool selected) {
  const GamePalette& palette = ui(context).palette();
  return toQColor(
      GamePalette::labelOn(selected ? palette.tab : palette.well, ArgbColor{0xFFFFFFFF}));
}

void LessonTintPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Tints with the theme's selection tone at 55% opacity; only the bordered variant adds a faint
  // light outline.
  painter.setBrush(withAlpha(selectionTone(ui(this).theme()), 0.55));
  if (_bordered) {
    painter.setPen(QPen(QColor(255, 255, 255, 26), 1));
  } else {
    painter.setPen(Qt::NoPen);
  }
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}


OnboardingCard::OnboardingCard(QWidget* child, int padding, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(padding, padding, padding, padding);
  layout->setSpacing(0);
  if (child) layout->addWidget(child);
}

void OnboardingCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const AppTheme& theme = ui(this).theme();
  const double border = adaptivePanelBorderWidth(this);
  // Insetting by half the border width keeps the whole stroke inside the widget.
  const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
  painter.setBrush(toQColor(ui(this).palette().panel));
  painter.setPen(QPen(toQColor(theme.panelEdge()), border));
  painter.drawRoundedRect(box, 16, 16);
}

OnboardingPoint::OnboardingPoint(const QString& text, QWidget* parent)
    : QWidget(parent), _text(new TextBlock(text)) {
  auto* layout = new QHBoxLayout(this);
  layout->setSpacing(0);
  layout->addWidget(_text, 1);
  refresh();
}

// Refreshes on a UI context change as well as a direction change, because the dot's margin depends
// on direction.
bool OnboardingPoint::event(QEvent* event) {
  if (event->type() == UiContext::changeEventType() ||
      event->type() == QEvent::LayoutDirectionChange) {
    refresh();
  }
  return QWidget::event(event);
}

void OnboardingPoint::refresh() {
  // Room for the dot on the reading side; layout margins do not follow the direction.
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  layout()->setContentsMargins(rtl ? 0 : 18, 0, rtl ? 18 : 0, 0);
  _text->setTextFont(ui(this).font(14));
  _text->setColor(secondaryTextColor(ui(this).theme()));
}

void OnboardingPoint::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(toQColor(ui(this).theme().accent));
  // The dot sits on the middle of the first line, on the reading side.
  const double lineMiddle = QFontMetricsF(_text->textFont()).height() / 2.0;
  const double x = layoutDirection() == Qt::RightToLeft ? width() - 7.0 : 7.0;
  painter.drawEllipse(QPointF(x, lineMiddle), 3.0, 3.0);
}

InfoPanel::InfoPanel(const QString& title, const QStringList& points, QWidget* parent)
    : LessonTintPanel(false, parent), _title(new TextBlock(title)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(14, 12, 14, 14);
  layout->setSpacing(8);
  layout->addWidget(_title);
  for (const QString& point : points) layout->addWidget(new OnboardingPoint(point));
  refresh();
}

bool InfoPanel::event(QEvent* event) {
  // Only the title is restyled here; each OnboardingPoint restyles itself on the same event.
  if (event->type() == UiContext::changeEventType()) refresh();
  return QWidget::event(event);
}

void InfoPanel::refresh() {
  _title->setTextFont(ui(this).font(16, QFont::Bold));
  _title->setColor(primaryTextColor(ui(this).theme()));
}

FeatureChip::FeatureChip(const QString& label, QWidget* parent) : QWidget(parent), _label(label) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont FeatureChip::labelFont() const {
  return ui(this).font(13, QFont::DemiBold);
}

QSize FeatureChip::sizeHint() const {
  const QFontMetricsF metrics(labelFont());
  // Pads the label by 28 across and 14 down; paintEvent uses half the height as radius, giving a
  // pill.
  return QSize(int(std::ceil(metrics.horizontalAdvance(_label) + 28)),
               int(std::ceil(metrics.height() + 14)));
}

void FeatureChip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  paintGameWell(painter, QRectF(rect()), height() / 2.0, this);
  painter.setFont(labelFont());
  painter.setPen(onboardingChoiceLabelColor(this, false));
  painter.drawText(rect(), Qt::AlignCenter, _label);
}

OnboardingChoiceFace::OnboardingChoiceFace(QWidget* child, bool selected, double radius,
                                           QMargins padding, std::function<void()> onTap,
                                           QWidget* parent)
    : QAbstractButton(parent), _selected(selected), _radius(radius), _layout(new QVBoxLayout(this)) {
  _layout->setContentsMargins(padding);
  _layout->setSpacing(0);
  if (child) {
    // The child ignores the mouse so that clicks on it reach the button and trigger onTap.
    child->setAttribute(Qt::WA_TransparentForMouseEvents);
    _layout->addWidget(child);
  }
  setCursor(Qt::PointingHandCursor);
  setCheckable(false);
  // The callback is moved into the connection and checked, so a null onTap makes clicks do
  // nothing.
  connect(this, &QAbstractButton::clicked, this, [onTap = std::move(onTap)] {
    if (onTap) onTap();
  });
}

// The size hints come from the internal layout, so the face is sized around its child plus
// padding.
QSize OnboardingChoiceFace::sizeHint() const {
  return _layout->sizeHint();
}

QSize OnboardingChoiceFace::minimumSizeHint() const {
  return _layout->minimumSize();
}

bool OnboardingChoiceFace::hasHeightForWidth() const {
  return _layout->hasHeightForWidth();
}

int OnboardingChoiceFace::heightForWidth(int width) const {
  // Falls back to the preferred height when the child's height does not depend on width.
  return _layout->hasHeightForWidth() ? _layout->heightForWidth(width) : sizeHint().height();
}

void OnboardingChoiceFace::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintOnboardingChoiceFace(painter, QRectF(rect()), _selected, _radius, this);
}

TextBlock* onboardingChoiceLabel(const QString& text, bool selected, double size,
                                 const QWidget* context, bool boldWhenSelected) {
  auto* label = new TextBlock(text);
  // Bold is used only when the choice is selected and bold is requested; every other case is
  // demi-bold.
  label->setTextFont(ui(context).font(
      size, selected && boldWhenSelected ? QFont::Bold : QFont::DemiBold));
  label->setColor(onboardingChoiceLabelColor(context, selected));
  return label;
}

QWidget* makeOnboardingNavButton(const QString& label, std::function<void()> onPressed,
                                 bool primary) {
  RoundedButtonOptions options;
  options.faceColor = QColor::fromRgba(primary ? 0xFFC29A45 : 0xFFD6BA80);
  options.radius = 22.0;
  options.maxLines = 1;
  options.fontSize = 15.0;
  // The chevrons point along the reading direction of the text around them.
  const QString shown = primary ? label + QStringLiteral("  ›") : QStringLiteral("‹  ") + label;
  auto* button = new RoundedButton(shown, std::move(onPressed), options);
  // The accessible name is the plain label, without the chevrons added to the shown text.
  button->setAccessibleName(label);
  // Object names are fixed per kind, so every Back and every Next button share one name.
  button->setObjectName(primary ? QStringLiteral("onboarding-next")
                                : QStringLiteral("onboarding-back"));
  return button;
}

OnboardingMockButton::OnboardingMockButton(const QString& label, bool enabled, QWidget* parent)
    : QWidget(parent), _label(label), _enabled(enabled) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Ignores the mouse because it only depicts a button.
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize OnboardingMockButton::sizeHint() const {
  return {160, 42};
}

void OnboardingMockButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const AppTheme& theme = ui(this).theme();
  const GamePalette& palette = ui(this).palette();
  QColor face = toQColor(palette.face);
  // A disabled mock gets a darker face, a half-transparent label and normal weight instead of
  // bold.
  if (!_enabled) face = shiftLightness(face, -0.1);
  GameFaceStyle style;
  style.faceColor = face;
  style.outlineColor = toQColor(palette.outline);
  style.radius = 12;
  style.depth = 3;
  const QRectF content = paintGameFace(painter, QRectF(rect()), style);
  QColor label = toQColor(GamePalette::labelOn(toArgb(face)));
  if (!_enabled) label = withAlpha(label, 0.5);
  painter.setPen(label);
  painter.setFont(ui(this).font(14, _enabled ? QFont::Bold : QFont::Normal));
  // Elides with 12 pixels of slack inside the face's content area, so long labels end in an
  // ellipsis on one line.
  painter.drawText(content, Qt::AlignCenter | Qt::TextSingleLine,
                   QFontMetricsF(painter.font()).elidedText(_label, Qt::ElideRight,
                                                            content.width() - 12));
  Q_UNUSED(theme);
}

namespace {

// The step number in a small circle, followed by the label unless compact.
class StepTabContent : public QWidget {
 public:
  StepTabContent(int index, QString label, bool selected, bool compact, const QWidget* context)
      : _index(index), _label(std::move(label)), _selected(selected), _compact(compact) {
    // Colour and fonts are taken once at construction from the context widget, not from this
    // widget.
    _color = onboardingChoiceLabelColor(context, selected);
    _numberFont = ui(context).font(12, QFont::Bold);
    _labelFont = ui(context).font(14, selected ? QFont::Bold : QFont::DemiBold);
    setSizePolicy(compact ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
  }

  QSize sizeHint() const override {
    // Width is the 22-pixel circle plus the label's advance and 8; a 60-pixel label gives 90, a
    // compact tab only 22.
    const double labelWidth =
        _compact ? 0.0 : QFontMetricsF(_labelFont).horizontalAdvance(_label) + 8;
    return QSize(int(std::ceil(22 + labelWidth)), 24);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QRectF circle(0, 1, 22, 22);
    // Compact tabs centre the circle; full tabs put it at the leading edge, at the right in
    // right-to-left.
    if (_compact) circle.moveCenter(QPointF(width() / 2.0, height() / 2.0));
    else if (rtl) circle.moveRight(width());
    painter.setPen(QPen(_color, 1.4));
    painter.setBrush(withAlpha(_color, _selected ? 0.2 : 0.08));
    painter.drawEllipse(circle.adjusted(0.7, 0.7, -0.7, -0.7));
    painter.setFont(_numberFont);
    // Shows the zero-based index plus one, so index 0 reads "1".
    painter.drawText(circle, Qt::AlignCenter, QString::number(_index + 1));
    if (_compact) return;
    painter.setFont(_labelFont);
    // The label starts 30 pixels from the leading edge, past the 22-pixel circle.
    const QRectF text = rtl ? QRectF(0, 0, width() - 30, height())
                            : QRectF(30, 0, width() - 30, height());
    painter.drawText(text, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), _label);
  }

 private:
  int _index;
  QString _label;
  bool _selected;
  bool _compact;
  QColor _color;
  QFont _numberFont;
  QFont _labelFont;
};

}  // namespace

QAbstractButton* makeOnboardingStepTab(int index, const QString& label, bool selected,
                                       std::function<void()> onTap, bool compact,
                                       const QWidget* context) {
  auto* content = new StepTabContent(index, label, selected, compact, context);
  // Wraps the number-and-label content in a choice face, giving the tab the selected or unselected
  // look and the tap handling.
  auto* tab = new OnboardingChoiceFace(content, selected, 14, QMargins(10, 7, 12, 7),
                                       std::move(onTap));
  tab->setAccessibleName(label);
  tab->setSizePolicy(compact ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
  return tab;
}

OnboardingStepBadge::OnboardingStepBadge(const QString& kind, const QString& label,
                                         QWidget* parent)
    : QWidget(parent), _kind(kind), _label(label) {
  setSizePolicy(heightFollowsWidthPolicy());
}

QColor OnboardingStepBadge::statusColor(const QString& kind, bool lightTheme) {
  if (kind == QStringLiteral("ok")) return QColor::fromRgba(lightTheme ? 0xFF104818 : 0xFF7ECF7E);
  if (kind == QStringLiteral("bad")) return QColor::fromRgba(lightTheme ? 0xFF801A1A : 0xFFCF7E7E);
  // Any kind other than "ok" or "bad" gets the information colour, and glyph() gives such kinds
  // the information mark.
  return QColor::fromRgba(lightTheme ? 0xFF17457D : 0xFF8AB8F0);
}

QString OnboardingStepBadge::glyph(const QString& kind) {
  if (kind == QStringLiteral("ok")) return QStringLiteral("✓");
  if (kind == QStringLiteral("bad")) return QStringLiteral("✗");
  return QStringLiteral("ℹ");
}

QFont OnboardingStepBadge::labelFont() const {
  return ui(this).font(12, QFont::DemiBold);
}

QSize OnboardingStepBadge::sizeHint() const {
  const QFontMetricsF metrics(labelFont());
  // Reserves 40 pixels across, 30 on the leading side for the glyph and 10 trailing, and 10 down.
  return QSize(int(std::ceil(metrics.horizontalAdvance(_label) + 40)),
               int(std::ceil(metrics.height() + 10)));
}

int OnboardingStepBadge::heightForWidth(int width) const {
  const QFontMetricsF metrics(labelFont());
  // Wraps the label in the width left after those 40 pixels, at least 10, and never reports less
  // than one line's height.
  const QRectF text = metrics.boundingRect(QRectF(0, 0, std::max(10, width - 40), 1000),
                                           Qt::TextWordWrap, _label);
  return int(std::ceil(std::max(text.height(), metrics.height()) + 10));
}

void OnboardingStepBadge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor colour = statusColor(_kind, ui(this).isLight());
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(QPen(colour, 1));
  painter.setBrush(withAlpha(colour, 0.14));
  // The radius is capped at 14, so a one-line badge is a pill and a wrapped badge has rounded
  // corners.
  const double radius = std::min(box.height() / 2.0, 14.0);
  painter.drawRoundedRect(box, radius, radius);
  painter.setFont(labelFont());
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  const QRectF glyphBox = rtl ? QRectF(width() - 28, 0, 20, height()) : QRectF(8, 0, 20, height());
  painter.drawText(glyphBox, Qt::AlignCenter, glyph(_kind));
  const QRectF text = rtl ? QRectF(10, 5, width() - 40, height() - 10)
                          : QRectF(30, 5, width() - 40, height() - 10);
  painter.drawText(text, Qt::TextWordWrap | Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                   _label);
}

FlowRow::FlowRow(int spacing, int lineSpacing, QWidget* parent)
    : QWidget(parent), _spacing(spacing), _lineSpacing(lineSpacing) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

void FlowRow::addWidget(QWidget* child) {
  // Reparenting and showing are needed because a child added to an already visible widget stays
  // hidden until shown.
  child->setParent(this);
  _children.append(child);
  child->show();
  updateGeometry();
}

// Serves both measuring and placing: with apply false it only returns the total height used by the
// lines.
int FlowRow::arrange(int width, bool apply) const {
  int x = 0;
  int y = 0;
  int lineHeight = 0;
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  for (QWidget* child : _children) {
    QSize size = child->sizeHint();
    // A child wider than the row is narrowed to the row width, and its height is re-asked for that
    // width when it supports height-for-width.
    size.setWidth(std::min(size.width(), width));
    if (child->hasHeightForWidth()) size.setHeight(child->heightForWidth(size.width()));
    // Wraps only when the line already holds something, so an oversized child still gets a line of
    // its own: at width 200 with spacing 8, children 120 and 100 go on two lines.
    if (x > 0 && x + size.width() > width) {
      x = 0;
      y += lineHeight + _lineSpacing;
      lineHeight = 0;
    }
    if (apply) {
      // Right-to-left mirrors each position, so the first child sits at the right edge.
      const int left = rtl ? width - x - size.width() : x;
      child->setGeometry(left, y, size.width(), size.height());
    }
    x += size.width() + _spacing;
    lineHeight = std::max(lineHeight, size.height());
  }
  return y + lineHeight;
}

int FlowRow::heightForWidth(int width) const {
  return arrange(width, false);
}

QSize FlowRow::sizeHint() const {
  int width = 0;
  for (QWidget* child : _children) width += child->sizeHint().width() + _spacing;
  // The preferred size is every child on one line: the widths plus spacings, and the height of
  // that single-line arrangement.
  return QSize(std::max(0, width - _spacing), arrange(std::max(1, width), false));
}

QSize FlowRow::minimumSizeHint() const {
  // A zero minimum lets the row shrink as far as the parent wants; its height then comes from
  // heightForWidth.
  return QSize(0, 0);
}

void FlowRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Children are placed only on resize; addWidget just asks the parent for a new geometry.
  arrange(width(), true);
}

}  // namespace zorvathan
