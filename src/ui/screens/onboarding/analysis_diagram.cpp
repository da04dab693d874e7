/*
 * Draws and drives the Analysis lesson. AnalysisDiagram holds three indexes into the static lesson
 * data: a step, a line within that step, and a ply position. Every view reads them back through
 * shownLine(), position() and arrow(). buildContent lays out the step tabs, the explanation card,
 * a panel with the optional line switch and the review graph, and the board, then calls
 * _refreshPosition to fill the graph and the move chips. Changing step or line resets the state
 * and calls rebuild(). Moving along a line only calls _refreshPosition, which repaints the board,
 * updates the graph and replaces the chip row.
 */
#include "ui/screens/onboarding/analysis_diagram.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "l10n/app_localizations.h"
#include "ui/kit/layout_helpers.h"
#include "ui/kit/review_graph.h"
#include "ui/kit/review_mark_style.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/text_block.h"
#include "ui/kit/variation_bar.h"
#include "ui/screens/onboarding/onboarding_kit.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

// Maps a FEN board letter to its piece and side: an uppercase letter gives player1 and a lowercase
// one player2. Any character that fenCharToPieceType doesn't map yields nothing, so the caller
// skips that square.
std::optional<std::pair<ChessPieceType, Player>> pieceOf(char letter) {
  const std::optional<ChessPieceType> type = fenCharToPieceType(letter);
  if (!type) return std::nullopt;
  return std::pair{*type, std::isupper(static_cast<unsigned char>(letter)) ? Player::player1
                                                                          : Player::player2};
}

// The lesson board: the position, the last move's squares and the better-move arrow.
class LessonBoard : public FramedLessonBoard {
 public:
  // Holds a reference to the diagram, so the diagram must outlive this board. The board's
  // direction is fixed to left-to-right whatever the app's direction is.
  explicit LessonBoard(const AnalysisDiagram& diagram)
      : FramedLessonBoard(QStringLiteral("analysis-board"), 4), _diagram(diagram) {
    setLayoutDirection(Qt::LeftToRight);
  }

 private:
  // Position p means p plies have been played, so the last move is line[p-1]. At position 0 there
  // is no last move, no square is tinted and the start FEN is drawn.
  void paintBoard(QPainter& painter, const QRectF& board) override {
    const LessonLine& line = _diagram.shownLine();
    const int position = _diagram.position();
    const LessonMove* last = position > 0 ? &line[std::size_t(position - 1)] : nullptr;
    paintOnboardingBoard(painter, board, [&](int row, int col) -> std::optional<QColor> {
      const int tile = row * 8 + col;
      // Tiles are numbered row * 8 + col with row 0 at the top. For example, e4 (52 to 36) tints
      // row 6 column 4 and row 4 column 4.
      if (last && (tile == last->from || tile == last->to)) return QColor::fromRgba(0x66F2C94C);
      return std::nullopt;
    });
    const double cell = board.width() / 8.0;
    // The pieces come from the FEN stored with the last move, which is the position after that
    // move.
    const std::array<char, 64> squares = lessonSquares(last ? last->fen : kLessonStartFen);
    const QString pieceTheme = lessonPieceTheme(this);
    for (int tile = 0; tile < 64; ++tile) {
      const auto piece = pieceOf(squares[std::size_t(tile)]);
      if (!piece) continue;
      // Column tile % 8 and row tile / 8 follow the order lessonSquares fills; each piece takes
      // 0.82 of its cell.
      paintLessonPiece(painter,
                       QRectF(board.left() + (tile % 8) * cell, board.top() + (tile / 8) * cell,
                              cell, cell),
                       0.82, pieceTheme, piece->first, piece->second);
    }
    if (const std::optional<LessonArrow> arrow = _diagram.arrow()) paintArrow(painter, board, *arrow);
  }

  // Builds a seven-point outline: a shaft 0.16 cells wide from the centre of the from tile, and a
  // head 0.44 cells wide ending at the centre of the to tile. The head is 0.42 cells long but at
  // most 0.6 of the arrow, so short arrows keep a shaft. On a 300-pixel board a cell is 37.5; the
  // arrow from 34 to 13 runs three cells across and three up, about 159 pixels, so the head is
  // min(15.75, 95.5) = 15.75.
  static void paintArrow(QPainter& painter, const QRectF& board, const LessonArrow& arrow) {
    const double s = board.width() / 8.0;
    const auto centre = [&](int tile) {
      return QPointF(board.left() + (tile % 8 + 0.5) * s, board.top() + (tile / 8 + 0.5) * s);
    };
    const QPointF a = centre(arrow.from);
    const QPointF b = centre(arrow.to);
    const QPointF d = b - a;
    const double length = std::hypot(d.x(), d.y());
    // Equal from and to tiles give zero length, and returning here avoids dividing by it below.
    if (length == 0) return;
    const QPointF u = d / length;
    // n is the unit normal to the arrow; each point is offset along it to either side of the
    // centre line.
    const QPointF n(-u.y(), u.x());
    const double head = std::min(0.42 * s, 0.6 * length);
    const QPointF c = b - u * head;
    QPolygonF shape;
    shape << a + 0.08 * s * n << c + 0.08 * s * n << c + 0.22 * s * n << b << c - 0.22 * s * n
          << c - 0.08 * s * n << a - 0.08 * s * n;
    // The colour depends on the side to move, and its alpha is then set to 0.85 whatever the
    // literal holds.
    QColor colour = QColor::fromRgba(arrow.whiteToPlay ? 0xFF4FBF73 : 0xFFE07A4C);
    colour.setAlphaF(0.85);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPolygon(shape);
  }

  const AnalysisDiagram& _diagram;
};

// One piece of a chip's text with its own font and colour; a chip draws its runs one after
// another, left to right.
struct Run {
  QString text;
  QFont font;
  QColor colour;
};

// One move of the shown line as a tappable chip.
class MoveChip : public QAbstractButton {
 public:
  // The accessible name is the text of all runs joined, for example "1. e4".
  MoveChip(QList<Run> runs, bool current, double opacity)
      : _runs(std::move(runs)), _current(current), _opacity(opacity) {
    setCursor(Qt::PointingHandCursor);
    setLayoutDirection(Qt::LeftToRight);
    QString name;
    for (const Run& run : _runs) name += run.text;
    setAccessibleName(name);
  }
  QSize sizeHint() const override {
    double width = 0;
    double height = 0;
    for (const Run& run : _runs) {
      const QFontMetricsF metrics(run.font);
      width += metrics.horizontalAdvance(run.text);
      height = std::max(height, metrics.height());
    }
    // Width is the runs' total advance plus 5 pixels on each side, matching the x = 5 start in
    // paintEvent. Height is the tallest run plus 8, never under 28.
    return QSize(int(std::ceil(width + 10)), int(std::max(28.0, std::ceil(height + 8))));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The highlight is drawn before setOpacity, so the fading below applies only to the text.
    if (_current) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(withAlpha(QColor::fromRgba(0xFFD8A75C), 0.3));
      painter.drawRoundedRect(QRectF(rect()), 5, 5);
    }
    painter.setOpacity(_opacity);
    double x = 5;
    for (const Run& run : _runs) {
      painter.setFont(run.font);
      painter.setPen(run.colour);
      const double w = QFontMetricsF(run.font).horizontalAdvance(run.text);
      painter.drawText(QRectF(x, 0, w + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, run.text);
      x += w;
    }
  }

 private:
  QList<Run> _runs;
  bool _current;
  double _opacity;
};

// Inaccuracy and mistake each have their own base colour, and every other mark gets the third one.
// theme.legible then adjusts the colour for the current theme.
QColor markColour(MoveMark mark, const AppTheme& theme) {
  const QRgb base = mark == MoveMark::inaccuracy ? 0xFFE6CF6A
                    : mark == MoveMark::mistake  ? 0xFFF0A35E
                                                 : 0xFFF07070;
  return toQColor(theme.legible(ArgbColor{base}));
}

}  // namespace

// Starts at step 0's start line and position rather than the header's defaults, then rebuilds.
AnalysisDiagram::AnalysisDiagram(QWidget* parent)
    : LessonDiagram(QStringLiteral("analysis-diagram"), Arrangement::wideOrNarrow, parent) {
  const LessonStep& first = analysisLessonSteps()[0];
  _line = first.startLine;
  _position = first.startPosition;
  rebuild();
}

const LessonLine& AnalysisDiagram::shownLine() const {
  // Indexes without any check, so it relies on goToStep and showLine keeping _step and _line in
  // range.
  return analysisLessonSteps()[std::size_t(_step)].lines[std::size_t(_line)];
}

std::optional<LessonArrow> AnalysisDiagram::arrow() const {
  const LessonLine& line = shownLine();
  // There is no arrow when the step hides better moves, or at the end of the line where no move
  // follows.
  if (!analysisLessonSteps()[std::size_t(_step)].showBetter || _position >= int(line.size())) {
    return std::nullopt;
  }
  const LessonMove& next = line[std::size_t(_position)];
  if (!next.better) return std::nullopt;
  // The arrow belongs to the move about to be played, line[_position]. An even position means
  // white moves, since ply 0 is white's. Step 1 starts at 8, where the next move is Nxf7 with
  // better Bxf7+ from 34 to 13, so the arrow is white's.
  return LessonArrow{next.better->from, next.better->to, _position % 2 == 0};
}

void AnalysisDiagram::goToStep(int index) {
  // The bound 4 is the size of the steps array; an out-of-range index is ignored.
  if (index < 0 || index >= 4) return;
  _step = index;
  _line = analysisLessonSteps()[std::size_t(index)].startLine;
  _position = analysisLessonSteps()[std::size_t(index)].startPosition;
  // A full rebuild is needed because the tabs, the card text and the line switch all depend on the
  // step.
  rebuild();
}

void AnalysisDiagram::goToPosition(int position) {
  // The range 0 to size is inclusive, and size means the whole line has been played. Only
  // _refreshPosition runs, so the layout is kept.
  _position = std::clamp(position, 0, int(shownLine().size()));
  _refreshPosition();
}

void AnalysisDiagram::showLine(int index) {
  const LessonStep& step = analysisLessonSteps()[std::size_t(_step)];
  if (index < 0 || index >= int(step.lines.size())) return;
  const LessonLine& from = shownLine();
  const LessonLine& to = step.lines[std::size_t(index)];
  // Counts the shared SAN prefix, reading `from` before _line changes. For step 3, the game and
  // afterGame share 8 plies and differ at Nxf7 versus Bxf7+, so common is 8.
  int common = 0;
  while (common < int(from.size()) && common < int(to.size()) &&
         from[std::size_t(common)].san == to[std::size_t(common)].san) {
    ++common;
  }
  _line = index;
  if (!step.showBetter) {
    _position = int(to.size());
  } else {
    _position = index != 0 ? common + 1 : common;
  }
  // rebuild() runs rather than only _refreshPosition, because buildContent is where the line
  // switch gets its selected line.
  rebuild();
}

void AnalysisDiagram::_refreshPosition() {
  const UiContext& ui = *UiContext::of(this);
  const AppTheme& theme = ui.theme();
  const LessonStep& step = analysisLessonSteps()[std::size_t(_step)];
  const LessonLine& line = shownLine();
  // The board only needs a repaint, since it reads the line and position from this diagram while
  // painting.
  if (_board) _board->update();
  if (_graph) {
    ReviewGraphData data;
    data.reviewedMoves = analysisReviewedMoves(line);
    data.current = _position;
    data.interactive = true;
    _graph->setData(std::move(data));
  }
  // Until buildContent has made the panel there is nowhere to put the chips.
  if (!_panelColumn) return;
  if (_chips) {
    // The old row is hidden at once but deleted later, because the chip whose click led here still
    // belongs to it and is still emitting its signal.
    _chips->hide();
    _chips->deleteLater();
  }
  auto* chips = new FlowRow(2, 2);
  chips->setLayoutDirection(Qt::LeftToRight);
  chips->setObjectName(QStringLiteral("analysis-moves"));
  const QColor primary = primaryTextColor(theme);
  for (int i = 0; i < int(line.size()); ++i) {
    const LessonMove& move = line[std::size_t(i)];
    const bool played = i < _position;
    // Exactly one chip, that of the last played move (position - 1), is current; at position 0
    // none is.
    const bool current = i + 1 == _position;
    QList<Run> runs;
    // Even plies start a move number: ply 0 gives "1. " and ply 2 gives "2. ".
    if (i % 2 == 0) {
      runs.append({QString::number(i / 2 + 1) + QStringLiteral(". "), ui.font(13, QFont::Medium),
                   secondaryTextColor(theme)});
    }
    runs.append({move.san, ui.font(13, current ? QFont::Bold : QFont::Medium), primary});
    if (move.mark) {
      runs.append({moveMarkSymbol(*move.mark), ui.font(13, QFont::Bold),
                   markColour(*move.mark, theme)});
    }
    // The better-move suffix goes on the chip of the next move, under the same conditions that
    // make arrow() return an arrow.
    if (step.showBetter && i == _position && move.better) {
      runs.append({QStringLiteral(" → ") + move.better->san, ui.font(13, QFont::Bold), primary});
    }
    auto* chip = new MoveChip(runs, current, played ? 1.0 : 0.55);
    chip->setObjectName(QStringLiteral("analysis-move-") + QString::number(i + 1));
    // Clicking ply i goes to position i + 1, just after that move.
    connect(chip, &QAbstractButton::clicked, this, [this, i] { goToPosition(i + 1); });
    chips->addWidget(chip);
  }
  // The result belongs to the game as it was played, not to the other lines.
  const auto sameSan = [](const LessonMove& a, const LessonMove& b) { return a.san == b.san; };
  // The line is compared by SAN with the full game. A shorter line or a branch fails, so
  // gameSoFar's 8 plies show no result.
  if (std::equal(line.begin(), line.end(), analysisGame().begin(), analysisGame().end(), sameSan)) {
    auto* result = new TextBlock(QStringLiteral("0–1"));
    result->setObjectName(QStringLiteral("analysis-result"));
    result->setTextFont(ui.font(13, QFont::Bold));
    result->setColor(primary);
    result->setContentsMargins(4, 0, 4, 0);
    result->setFixedSize(int(result->naturalWidth()) + 10, 28);
    chips->addWidget(result);
  }
  _chips = chips;
  _panelColumn->addWidget(chips);
}

void AnalysisDiagram::buildContent(QVBoxLayout* column) {
  const UiContext& ui = *UiContext::of(this);
  const AppLocalizations& t = ui.localizations();
  const AppTheme& theme = ui.theme();
  const bool phone = isPhoneViewport(this);
  // Cleared so that _refreshPosition at the end makes a new row without hiding or deleting one
  // from an earlier build.
  _chips = nullptr;
  column->setSpacing(16);

  struct Texts {
    QString title;
    QString badge;
    QString description;
  };
  // One entry per step, indexed by _step below.
  const Texts texts[4] = {
      {t.onboardingAnalysisStepMarks(), QStringLiteral("?!  ?  ??"), t.onboardingAnalysisDescMarks()},
      {t.onboardingAnalysisStepBetter(), QStringLiteral("5. Nxf7?? → Bxf7+"),
       t.onboardingAnalysisDescBetter()},
      {t.onboardingAnalysisStepBranch(), t.onboardingAnalysisBadgeBranch(),
       t.onboardingAnalysisDescBranch()},
      {t.onboardingAnalysisStepAfter(), t.analysisStatus(), t.onboardingAnalysisDescAfter()},
  };
  auto* tabs = new FlowRow(8, 8);
  auto* phoneRow = new QHBoxLayout;
  // Each tab goes into only one of the two containers. The unused container never gets a parent,
  // so it is deleted by hand.
  for (int i = 0; i < 4; ++i) {
    QAbstractButton* tab = makeOnboardingStepTab(
        i, texts[i].title, i == _step, [this, i] { goToStep(i); }, phone, this);
    tab->setObjectName(QStringLiteral("analysis-step-") + QString::number(i));
    if (phone) {
      phoneRow->addWidget(tab, 1);
    } else {
      tabs->addWidget(tab);
    }
  }
  if (phone) {
    delete tabs;
    column->addLayout(phoneRow);
  } else {
    delete phoneRow;
    column->addWidget(tabs);
  }

  auto* card = new LessonTintPanel(true);
  auto* info = new QVBoxLayout(card);
  info->setContentsMargins(16, 16, 16, 16);
  info->setSpacing(10);
  auto* heading = new FlowRow(10, 8);
  auto* title = new TextBlock(texts[_step].title);
  title->setTextFont(ui.font(16, QFont::Bold));
  title->setColor(primaryTextColor(theme));
  title->setFixedWidth(int(title->naturalWidth()) + 2);
  heading->addWidget(title);
  heading->addWidget(new OnboardingStepBadge(QStringLiteral("info"), texts[_step].badge));
  info->addWidget(heading);
  auto* description = new TextBlock(texts[_step].description);
  description->setObjectName(QStringLiteral("analysis-description"));
  description->setTextFont(ui.font(13));
  description->setColor(secondaryTextColor(theme));
  info->addWidget(description);
  info->addSpacing(6);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  // Back appears only after step 0 and Next only before step 3, so neither can leave the valid
  // range.
  if (_step > 0) {
    QWidget* back = makeOnboardingNavButton(t.back(), [this] { goToStep(_step - 1); }, false);
    back->setMaximumWidth(160);
    buttons->addWidget(back);
  }
  if (_step < 3) {
    QWidget* next = makeOnboardingNavButton(
        t.onboardingNextStep(), [this] { goToStep(_step + 1); }, true);
    next->setMaximumWidth(160);
    buttons->addWidget(next);
  }
  buttons->addStretch(1);
  info->addLayout(buttons);
  info->addStretch(1);

  auto* panel = new LessonTintPanel(true);
  panel->setLayoutDirection(Qt::LeftToRight);
  _panelColumn = new QVBoxLayout(panel);
  _panelColumn->setContentsMargins(10, 10, 10, 10);
  _panelColumn->setSpacing(6);
  const LessonStep& step = analysisLessonSteps()[std::size_t(_step)];
  _switch = nullptr;
  // The switch appears only for steps with two or more lines, which are steps 2 and 3.
  if (step.lines.size() >= 2) {
    _switch = new VariationSwitch;
    _switch->setObjectName(QStringLiteral("analysis-line-switch"));
    _switch->setShowLabel(true);
    _switch->setHeight(30);
    _switch->setLines(_line, int(step.lines.size()));
    _switch->setOnSelect([this](int index) { showLine(index); });
    _panelColumn->addWidget(_switch, 0, Qt::AlignRight);
  }
  _graph = new ReviewGraph;
  _graph->setObjectName(QStringLiteral("analysis-graph"));
  _graph->setFixedHeight(72);
  _graph->setOnSeek([this](int position) { goToPosition(position); });
  _panelColumn->addWidget(_graph);
  _panelColumn->addSpacing(2);

  _board = new LessonBoard(*this);
  // In the wide arrangement a fixed 300-pixel board sits beside the card with the panel below. In
  // the narrow one the board, panel and card are stacked.
  if (builtWide()) {
    auto* row = new QHBoxLayout;
    row->setSpacing(20);
    _board->setFixedSize(300, 300);
    row->addWidget(_board, 0, Qt::AlignTop);
    row->addWidget(card, 1);
    column->addLayout(row);
    column->addWidget(panel);
  } else {
    column->addWidget(_board);
    column->addWidget(panel);
    column->addWidget(card);
  }
  // Runs last, once the board, graph and panel column exist, so that it fills all of them.
  _refreshPosition();
}

}  // namespace zorvathan
