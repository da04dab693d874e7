/*
 * Builds the editor's side widgets: the piece palette, rows of labelled choice buttons, the army
 * weight meter, the per-side rules card and the review panel for side to move and AI side. Palette
 * buttons and choice rows take their selected and enabled state from the model once, when built,
 * and send clicks back through QPointer guards, so a click after the model is gone does nothing.
 * Of the widgets here only ArmyWeightSummary listens to the model's changed signal and repaints.
 * EditorPalette decides on each resize whether the list-style buttons stack name over weight, and
 * applies the same choice to all of them.
 */
#include "ui/screens/position_editor/editor_panels.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/game/app_model.h"
#include "core/settings/board_themes.h"
#include "core/settings/game_palette.h"
#include "l10n/app_localizations.h"
#include "rules/custom_setup_validator.h"
#include "ui/kit/mistake_puzzle_board.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/text_block.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

constexpr QRgb kLightLabel = 0xFFD7DEE6;

// Pairs with the button fill in paintEvent: player1 buttons sit on the dark-square colour and take
// the light label, player2 buttons sit on the light square and take translucent black.
QColor paletteLabelColor(Player side) {
  return side == Player::player1 ? QColor::fromRgba(kLightLabel) : QColor(0, 0, 0, 199);
}

// Desktop controls are 36 high; on a phone, windows whose shorter side is under 390 get 32, others
// 44. A 375 by 812 window gives 32; with no window the 600 fallback gives 44.
double controlHeight(const QWidget* widget) {
  if (!isPhoneViewport(widget)) return 36;
  const QWidget* window = widget->window();
  const double shortest = window ? std::min(window->width(), window->height()) : 600;
  return shortest < 390 ? 32 : 44;
}

// Three cases: exactly on the budget, under it, and over it.
QColor barColor(int used) {
  if (used == CustomSetupValidator::armyBudget) return QColor::fromRgba(0xFF7ECF7E);
  if (used < CustomSetupValidator::armyBudget) return QColor::fromRgba(0xFF8AB8F0);
  return QColor::fromRgba(0xFFCF7E7E);
}

}  // namespace

// The smallest size a palette name shrinks to before it is elided.
constexpr double kSmallestNameFont = 10;

// Height depends on style: grid buttons 30 compact or 36, list buttons 42 compact or 46. Selection
// is fixed at construction through _selected, so the button is not checkable.
EditorPaletteButton::EditorPaletteButton(const EditorPaletteItem& item, bool selected,
                                         bool gridStyle, bool compact, QString name,
                                         QWidget* parent)
    : QAbstractButton(parent),
      _item(item),
      _selected(selected),
      _grid(gridStyle),
      _compact(compact),
      _name(std::move(name)) {
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(_name);
  setToolTip(_name);
  setCheckable(false);
  const double height = _grid ? (_compact ? 30 : 36) : (_compact ? 42 : 46);
  setFixedHeight(int(height));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

double EditorPaletteButton::_pictureSide() const {
  // Most of the button's height: the piece artwork leaves a margin of its own, and smaller
  // pictures were hard to tell apart.
  return _grid ? (_compact ? 24 : 30) : (_compact ? 30 : 34);
}

bool EditorPaletteButton::nameFitsBesideWeight(int width) const {
  if (_grid) return true;
  const UiContext& ui = *UiContext::of(this);
  const double size = _compact ? 13 : 14;
  const QString weight = QString::number(pieceTypeArmyWeight(*_item.type));
  const double text = width - 3 - (8 + _pictureSide() + 8) - 10;
  return QFontMetricsF(ui.font(size, QFont::DemiBold)).horizontalAdvance(_name) +
             QFontMetricsF(ui.font(size, QFont::Bold)).horizontalAdvance(weight) + 8 <=
         text;
}

void EditorPaletteButton::setStacked(bool stacked) {
  // Unchanged values are skipped so repeated resizes cause no extra repaints.
  if (stacked == _stacked) return;
  _stacked = stacked;
  update();
}

EditorPaletteButton::NameLayout EditorPaletteButton::_nameLayout() const {
  const UiContext& ui = *UiContext::of(this);
  const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
  const QRectF text = box.adjusted(8 + _pictureSide() + 8, 0, -10, 0);
  const double size = _compact ? 13 : 14;
  NameLayout layout;
  const QString weight = QString::number(pieceTypeArmyWeight(*_item.type));
  double room = text.width();
  // Stacked, the name and the 12pt weight lines are centred as a pair and each gets the full text
  // width. Side by side, both share the text box and the name loses the weight's width plus an 8
  // gap.
  if (_stacked) {
    const double nameHeight = QFontMetricsF(ui.font(size, QFont::DemiBold)).height();
    const double weightHeight = QFontMetricsF(ui.font(12, QFont::Bold)).height();
    const double top = text.center().y() - (nameHeight + weightHeight) / 2;
    layout.nameBox = QRectF(text.left(), top, text.width(), nameHeight);
    layout.weightBox = QRectF(text.left(), top + nameHeight, text.width(), weightHeight);
  } else {
    room -= QFontMetricsF(ui.font(size, QFont::Bold)).horizontalAdvance(weight) + 8;
    layout.nameBox = text;
    layout.weightBox = text;
  }
  // A long name takes a smaller font before it loses letters.
  double fitted = size;
  layout.nameFont = ui.font(fitted, QFont::DemiBold);
  while (fitted > kSmallestNameFont &&
         QFontMetricsF(layout.nameFont).horizontalAdvance(_name) > room) {
    // Steps of 0.5 down to the floor of 10 make the loop finite: a 14pt name takes at most eight
    // steps.
    fitted = std::max(kSmallestNameFont, fitted - 0.5);
    layout.nameFont = ui.font(fitted, QFont::DemiBold);
  }
  // A name still too wide at the smallest size is cut with a trailing ellipsis.
  layout.name = QFontMetricsF(layout.nameFont).elidedText(_name, Qt::ElideRight, room);
  return layout;
}

QString EditorPaletteButton::shownName() const {
  // Grid buttons draw no name, so they report an empty one.
  return _grid ? QString() : _nameLayout().name;
}

void EditorPaletteButton::paintEvent(QPaintEvent*) {
  const UiContext& ui = *UiContext::of(this);
  const BoardTheme& board = boardThemeFor(this);
  const Player side = *_item.player;
  const QColor square = toQColor(side == Player::player1 ? board.darkSquare : board.lightSquare);
  // The fill is the side's square colour moved 12% toward the panel colour, then 22% toward the
  // accent when selected, then darkened by 0.05 lightness while pressed.
  const QColor base = lerp(square, toQColor(ui.palette().panel), 0.12);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
  QColor fill = base;
  if (_selected) fill = lerp(base, toQColor(ui.theme().accent), 0.22);
  if (isDown()) fill = shiftLightness(fill, -0.05);
  painter.setBrush(fill);
  if (_selected) {
    painter.setPen(QPen(withAlpha(QColor::fromRgba(kLightLabel), 0.95), _grid ? 2.5 : 2));
  } else {
    // Unselected borders switch between a dark and a light stroke by the fill's lightness, so the
    // border stays visible on both square colours.
    const bool lightBase = base.lightnessF() > 0.55;
    painter.setPen(QPen(
        lightBase ? QColor(0, 0, 0, 71) : withAlpha(QColor::fromRgba(kLightLabel), 0.18), 1));
  }
  painter.drawRoundedRect(box, 8, 8);
  const double pictureSide = _pictureSide();
  // A piece of the item's type and side built only so the shared piece drawing can be used.
  const ChessPiece piece{-1, *_item.type, side, 0, 0};
  const QColor label = paletteLabelColor(side);
  const QString weight = QString::number(pieceTypeArmyWeight(*_item.type));
  painter.setPen(label);
  if (_grid) {
    // Grid style centres the picture, a 4 gap and a 14-wide weight as one group.
    const double total = pictureSide + 4 + 14;
    const double left = box.center().x() - total / 2;
    drawPiecePicture(painter,
                     QRectF(left, box.center().y() - pictureSide / 2, pictureSide, pictureSide),
                     pieceThemeFor(this), piece);
    painter.setFont(ui.font(13, QFont::Bold));
    painter.drawText(QRectF(left + pictureSide + 4, box.top(), 16, box.height()),
                     Qt::AlignVCenter | Qt::AlignLeft, weight);
    return;
  }
  drawPiecePicture(
      painter,
      QRectF(box.left() + 8, box.center().y() - pictureSide / 2, pictureSide, pictureSide),
      pieceThemeFor(this), piece);
  const NameLayout layout = _nameLayout();
  painter.setFont(layout.nameFont);
  // Leading and trailing alignments put the name and weight on mirrored sides in right-to-left
  // languages.
  painter.drawText(layout.nameBox, Qt::AlignVCenter | Qt::AlignLeading, layout.name);
  if (_stacked) {
    painter.setFont(ui.font(12, QFont::Bold));
    painter.drawText(layout.weightBox, Qt::AlignVCenter | Qt::AlignLeading, weight);
  } else {
    painter.setFont(ui.font(_compact ? 13 : 14, QFont::Bold));
    painter.drawText(layout.weightBox, Qt::AlignVCenter | Qt::AlignTrailing, weight);
  }
}

bool editorUsesWideArrangement(const QWidget* screen, int width) {
  // Wide arrangement needs both the shell's wide layout and at least 784 pixels.
  return useWideLayout(screen) && width >= 784;
}

QString editorPieceLabel(const AppLocalizations& texts, ChessPieceType type) {
  switch (type) {
    case ChessPieceType::pawn: return texts.piecePawn();
    case ChessPieceType::rook: return texts.pieceRook();
    case ChessPieceType::knight: return texts.pieceKnight();
    case ChessPieceType::bishop: return texts.pieceBishop();
    case ChessPieceType::queen: return texts.pieceQueen();
    case ChessPieceType::archbishop: return texts.pieceArchbishop();
    case ChessPieceType::chancellor: return texts.pieceChancellor();
    case ChessPieceType::amazon: return texts.pieceZorvathan();
    // Kings and the promotion entry have no palette label and get an empty string.
    case ChessPieceType::king:
    case ChessPieceType::promotion: break;
  }
  return {};
}

EditorChoiceButton::EditorChoiceButton(const QString& label, bool selected, bool enabled,
                                       double height, std::function<void()> onPressed,
                                       QWidget* parent)
    : QAbstractButton(parent), _selected(selected), _height(height) {
  setText(label);
  setAccessibleName(label);
  setEnabled(enabled);
  setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
  // Every choice button is 84 wide, so labels in one row line up regardless of text length.
  setFixedSize(84, int(height));
  // A disabled button or one without a callback never reacts to clicks.
  if (onPressed && enabled) connect(this, &QAbstractButton::clicked, this, std::move(onPressed));
}

QSize EditorChoiceButton::sizeHint() const {
  // The hint matches the fixed size set in the constructor.
  return {84, int(_height)};
}

void EditorChoiceButton::paintEvent(QPaintEvent*) {
  const UiContext& ui = *UiContext::of(this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor fill = toQColor(ui.palette().tab);
  // Selected buttons are filled with the tab colour; others get a one-pixel outline inset by half
  // a pixel so the stroke falls on whole pixels.
  if (_selected) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
  } else {
    painter.setPen(QPen(withAlpha(primaryTextColor(ui.theme()), 0.18), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  }
  QColor label =
      _selected ? toQColor(GamePalette::labelOn(ui.palette().tab)) : primaryTextColor(ui.theme());
  // Disabled labels are drawn at 45% opacity.
  if (!isEnabled()) label = withAlpha(label, 0.45);
  painter.setPen(label);
  painter.setFont(ui.font(14, QFont::Bold));
  painter.drawText(QRectF(rect()), Qt::AlignCenter, text());
}

EditorChoiceRow::EditorChoiceRow(const QString& label, double fontSize,
                                 const std::vector<EditorChoice>& choices, QWidget* parent)
    : QWidget(parent) {
  const UiContext& ui = *UiContext::of(parent ? parent : this);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  auto* caption = new TextBlock(label);
  caption->setTextFont(ui.font(fontSize, QFont::DemiBold));
  caption->setColor(primaryTextColor(ui.theme()));
  // The caption takes the stretch, pushing the buttons to the row's far end.
  row->addWidget(caption, 1);
  for (const EditorChoice& choice : choices) {
    auto* button = new EditorChoiceButton(choice.label, choice.selected, choice.enabled,
                                          controlHeight(parent ? parent : this), choice.onPressed);
    // Each button is named by its choice key so it can be found by name.
    button->setObjectName(choice.key);
    row->addWidget(button);
  }
}

EditorPalette::EditorPalette(PositionEditorModel& model, bool compact, bool phoneGrid,
                             QWidget* parent)
    : QWidget(parent), _phoneGrid(phoneGrid) {
  setObjectName(QStringLiteral("editor-palette"));
  const AppLocalizations& texts = UiContext::of(parent ? parent : this)->localizations();
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  // Phone grid: four columns with a 6 gap, or 4 when compact; otherwise two columns with an 8 gap.
  const int gap = phoneGrid ? (compact ? 4 : 6) : 8;
  grid->setHorizontalSpacing(gap);
  grid->setVerticalSpacing(gap);
  const int columns = phoneGrid ? 4 : 2;
  const std::vector<EditorPaletteItem> items = model.visiblePalette();
  QPointer<PositionEditorModel> guard(&model);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const EditorPaletteItem item = items[i];
    // Items are laid out row by row: with two columns the sixth item (index 5) goes to row 2,
    // column 1.
    auto* button = new EditorPaletteButton(item, model.selectedPaletteItem() == item, phoneGrid,
                                           compact, editorPieceLabel(texts, *item.type), this);
    _buttons.append(button);
    button->setObjectName(QStringLiteral("editor-palette-%1")
                              .arg(QString::fromStdString(pieceTypeToString(*item.type))));
    // The item is captured by value; the guard keeps a click after the model's destruction from
    // calling into it.
    connect(button, &QAbstractButton::clicked, this, [guard, item] {
      if (guard) guard->selectPalette(item);
    });
    grid->addWidget(button, int(i) / columns, int(i) % columns);
  }
}

void EditorPalette::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Grid buttons never stack, so only the list style needs the check.
  if (_phoneGrid) return;
  // The layout has not placed the buttons yet: each column is half the width less the gap.
  const int width = (event->size().width() - 8) / 2;
  // One long name stacks every button, keeping all rows the same shape. Example: a 400-wide
  // palette tests each button at (400 - 8) / 2 = 196.
  const bool stacked = std::ranges::any_of(
      _buttons, [width](const EditorPaletteButton* b) { return !b->nameFitsBesideWeight(width); });
  for (EditorPaletteButton* button : _buttons) button->setStacked(stacked);
}

ArmyWeightSummary::ArmyWeightSummary(PositionEditorModel& model, bool compact, QWidget* parent)
    : QWidget(parent), _model(&model), _compact(compact) {
  setObjectName(QStringLiteral("editor-army-weight"));
  connect(&model, &PositionEditorModel::changed, this, qOverload<>(&QWidget::update));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The fixed height is taken once, from the number of sides shown at construction.
  setFixedHeight(sizeHint().height());
}

std::vector<Player> ArmyWeightSummary::_sides() const {
  // The review stage of free placement shows both armies; every other state shows only the palette
  // player, or player1 without a model.
  if (_model && _model->freePlacement() && _model->freeStage() == FreePlacementStage::review) {
    return {Player::player1, Player::player2};
  }
  return {_model ? _model->palettePlayer() : Player::player1};
}

QSize ArmyWeightSummary::sizeHint() const {
  const double font = (_compact ? 13 : 16) * UiContext::of(this)->textScale();
  // Each line is the font size times 1.4, plus a 6 gap and the 6-high bar, with 8 between lines.
  // Compact at scale 1: one side gives ceil(30.2) = 31, two sides ceil(68.4) = 69.
  const double line = font * 1.4 + 6 + 6;
  const auto lines = _model ? _sides().size() : 1;
  return {240, int(std::ceil(lines * line + (lines - 1) * 8))};
}

void ArmyWeightSummary::paintEvent(QPaintEvent*) {
  if (!_model) return;
  const UiContext& ui = *UiContext::of(this);
  const AppTheme& theme = ui.theme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QFont font = ui.font(_compact ? 13 : 16, QFont::DemiBold);
  const double text = QFontMetricsF(font).height();
  double top = 0;
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  for (Player side : _sides()) {
    const int used = _model->armyWeightUsed(side);
    const QColor label = primaryTextColor(theme);
    painter.setFont(font);
    painter.setPen(label);
    const QRectF line(0, top, width(), text);
    const QString name =
        side == Player::player1 ? ui.localizations().white() : ui.localizations().black();
    const QString amount = QStringLiteral("%1/%2").arg(used).arg(CustomSetupValidator::armyBudget);
    // The side name and the used/budget amount share one line at opposite edges, which swap in
    // right-to-left layouts.
    painter.drawText(line, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), name);
    painter.drawText(line, Qt::AlignVCenter | (rtl ? Qt::AlignLeft : Qt::AlignRight), amount);
    const QRectF track(0, top + text + 6, width(), 6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(label, 0.08));
    painter.drawRoundedRect(track, 4, 4);
    // The fraction is clamped, so an over-budget army fills the track instead of overflowing it;
    // half the budget fills half the track.
    const double fraction = std::clamp(double(used) / CustomSetupValidator::armyBudget, 0.0, 1.0);
    if (fraction > 0) {
      QRectF bar = track;
      bar.setWidth(track.width() * fraction);
      // In right-to-left layouts the bar grows from the right edge.
      if (rtl) bar.moveRight(track.right());
      painter.setBrush(barColor(used));
      painter.drawRoundedRect(bar, 4, 4);
    } else {
      // An empty army shows a small dot at the start edge instead of a zero-width bar.
      painter.setBrush(theme.isLight() ? secondaryTextColor(theme) : QColor(255, 255, 255, 230));
      const double x = rtl ? track.right() - 3 : track.left() + 3;
      painter.drawEllipse(QPointF(x, track.center().y()), 3, 3);
    }
    // Moves down one text line, the 6 gap, the 6 bar and the 8 space between sides.
    top += text + 12 + 8;
  }
}

EditorSideRulesCard::EditorSideRulesCard(PositionEditorModel& model, bool compact, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("editor-side-rules"));
  const UiContext& ui = *UiContext::of(parent ? parent : this);
  const AppLocalizations& texts = ui.localizations();
  const Player side = model.palettePlayer();
  // A forced side disables the classic button, while the variant button stays enabled; the
  // selected one follows the model's current choice.
  const bool forced = model.sideVariantForced(side);
  const bool chosen = model.sidePlaysVariant(side);
  const double fontSize = compact ? 13 : 16;
  QPointer<PositionEditorModel> guard(&model);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  column->addWidget(new EditorChoiceRow(
      texts.etudeRulesLabel(), fontSize,
      {EditorChoice{texts.etudeRulesClassic(), QStringLiteral("editor-rules-classic"), !chosen,
                    !forced,
                    [guard, side] {
                      if (guard) guard->setSidePlaysVariant(side, false);
                    }},
       EditorChoice{texts.etudeRulesVariant(), QStringLiteral("editor-rules-variant"), chosen, true,
                    [guard, side] {
                      if (guard) guard->setSidePlaysVariant(side, true);
                    }}},
      this));
  // The three hints share one place, so the card keeps the height of the longest.
  auto* hints = new QWidget(this);
  auto* stack = new QGridLayout(hints);
  stack->setContentsMargins(0, 0, 0, 0);
  // A forced variant wins over the side's own choice when picking the shown hint.
  const QString current = forced   ? texts.etudeRulesVariantForcedHint()
                          : chosen ? texts.etudeRulesVariantHint()
                                   : texts.etudeRulesClassicHint();
  for (const QString& hint : {texts.etudeRulesVariantForcedHint(), texts.etudeRulesVariantHint(),
                              texts.etudeRulesClassicHint()}) {
    auto* block = new TextBlock(hint);
    block->setTextFont(ui.font(fontSize - 1));
    block->setColor(secondaryTextColor(ui.theme()));
    QSizePolicy keepRoom = block->sizePolicy();
    // Hidden hints keep their size, so all three in the same grid cell hold the card at the
    // tallest one's height.
    keepRoom.setRetainSizeWhenHidden(true);
    block->setSizePolicy(keepRoom);
    block->setVisible(hint == current);
    // Only the visible hint gets the lookup name.
    if (hint == current) block->setObjectName(QStringLiteral("editor-rules-hint"));
    stack->addWidget(block, 0, 0);
  }
  column->addWidget(hints);
}

PositionEditorReviewPanel::PositionEditorReviewPanel(PositionEditorModel& model, bool compact,
                                                     bool showAiSide, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("editor-review-panel"));
  const AppLocalizations& texts = UiContext::of(parent ? parent : this)->localizations();
  const double fontSize = compact ? 13 : 16;
  QPointer<PositionEditorModel> guard(&model);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  // Builds a White/Black pair whose keys are the prefix plus white or black, and whose clicks call
  // the given model setter through a member-function pointer and the guard.
  const auto sideChoices = [&](Player selected, const QString& keyPrefix,
                               void (PositionEditorModel::*choose)(Player)) {
    std::vector<EditorChoice> choices;
    for (Player side : {Player::player1, Player::player2}) {
      const bool white = side == Player::player1;
      choices.push_back(
          EditorChoice{white ? texts.white() : texts.black(),
                       keyPrefix + (white ? QStringLiteral("white") : QStringLiteral("black")),
                       selected == side, true, [guard, side, choose] {
                         if (guard) (guard.data()->*choose)(side);
                       }});
    }
    return choices;
  };
  column->addWidget(
      new EditorChoiceRow(texts.sideToMoveLabel(), fontSize,
                          sideChoices(model.sideToMove(), QStringLiteral("editor-side-to-move-"),
                                      &PositionEditorModel::setSideToMove),
                          this));
  // The AI side row is added only when the caller asks for it.
  if (showAiSide) {
    column->addWidget(
        new EditorChoiceRow(texts.aiPlaysLabel(), fontSize,
                            sideChoices(model.aiPlayer(), QStringLiteral("editor-ai-side-"),
                                        &PositionEditorModel::setAiPlayer),
                            this));
  }
}

}  // namespace zorvathan
