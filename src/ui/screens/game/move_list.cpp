/*
 * Move history panel of the game screen: a rounded, themed panel holding a scrolling flow of move
 * entries, a review graph, a compact move tape and a variation bar. Each refresh reads a
 * MoveHistorySnapshot from the AppModel, turns it into flow entries (entriesFor) and tape data
 * (tapeDataFor), feeds the graph and lays the children out again. geometryFor decides, from size,
 * options, reviewed-move count and line-switch availability alone, which children show and where.
 * Seeks from the flow, graph and tape all go through _seek to AppModel::goToPosition. Each batch
 * of new move records schedules one scroll to the newest entry after the next frame.
 */
#include "ui/screens/game/move_list.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

#include "core/game/app_model.h"
#include "core/game/game_controller.h"
#include "core/settings/game_palette.h"
#include "l10n/app_localizations.h"
#include "ui/kit/review_graph.h"
#include "ui/kit/review_mark_style.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/text_block.h"
#include "ui/kit/variation_bar.h"
#include "ui/kit/widget_shadow.h"
#include "ui/screens/game/move_tape.h"
#include "ui/shell/after_frame.h"
#include "ui/shell/ui_context.h"
#include "ui/shell/model_refresh.h"

namespace zorvathan {

namespace {

constexpr double kListPanelRadius = 8.0;
constexpr double kFontSize = 14.0;
constexpr double kHintFontSize = 13.0;
// Heights that sizeHint asks for in the wide and narrow layouts.
constexpr int kWideMinimumHeight = 320;
constexpr int kNarrowMinimumHeight = 134;
// Height of the variation strip above or beside the list outside tape mode.
constexpr int kSwitchStrip = 30;
// Height of the tape row, capped by the widget's height.
constexpr int kTapeRow = 24;
// Review plies after the played ones are faded; the first of them, when it carries a better move,
// is faded less (0.6).
constexpr double kLaterOpacity = 0.45;
constexpr double kNextMoveOpacity = 0.6;

// Only even plies, the first side's moves, get a move number: ply 0 gives "1. ", ply 1 gives
// nothing, ply 4 gives "3. ".
QString numberPrefix(int ply) {
  return ply % 2 == 0 ? QStringLiteral("%1. ").arg(ply / 2 + 1) : QString();
}

}  // namespace

// _flow is created without a parent; setWidget on the scroll area below takes ownership of it.
MoveList::MoveList(AppModel& appModel, MoveListOptions options, QWidget* parent)
    : QWidget(parent),
      _appModel(appModel),
      _options(options),
      _listFrame(new QWidget(this)),
      _scroll(new QScrollArea(_listFrame)),
      _flow(new MoveListFlow),
      _emptyHint(new TextBlock(QString(), _listFrame)),
      _graph(new ReviewGraph(this)),
      _tape(new MoveTape(this)),
      _variationBar(new VariationBar(appModel, 30.0, true, this)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The flow keeps its own size; _layoutFlow sets its width from the viewport.
  _scroll->setWidgetResizable(false);
  _scroll->viewport()->setAutoFillBackground(false);
  // The filter catches viewport resizes so the flow is laid out again at the new width.
  _scroll->viewport()->installEventFilter(this);
  _scroll->setWidget(_flow);
  // The scroll area fills its widget with the window colour; the panel shows through instead.
  _flow->setAutoFillBackground(false);
  _flow->setOnSeek([this](int position) { _seek(position); });

  _emptyHint->setObjectName(QStringLiteral("move-list-empty"));
  _emptyHint->setAttribute(Qt::WA_TransparentForMouseEvents);
  _emptyHint->setAlignment(Qt::AlignCenter);
  _emptyHint->setMaxLines(1);

  _graph->setObjectName(QStringLiteral("review-graph"));
  _graph->setOnSeek([this](int position) { _seek(position); });
  _tape->setOnSeek([this](int position) { _seek(position); });

  auto* shadow = new WidgetShadow(this);
  shadow->setShadows(panelShadows());
  shadow->setRadius(kListPanelRadius);

  _followModel = new ModelRefresh(this, [this] { _refresh(); });
  _followModel->follow(&appModel, &AppModel::changed);
  _followModel->follow(&appModel, &AppModel::gameStateChanged);
  // New move records trigger a scroll rather than a refresh; the refresh comes from the model
  // signals above.
  connect(&appModel.gameSession(), &GameSessionController::moveRecordsChanged, this,
          &MoveList::_scrollToNewestAfterFrame);
  _applyTheme();
  _refresh();
}

void MoveList::setOptions(MoveListOptions options) {
  // Equal options change nothing, so no relayout is done.
  if (options == _options) return;
  _options = options;
  updateGeometry();
  _refresh();
}

QSize MoveList::sizeHint() const {
  return {320, useWideLayout(this) ? kWideMinimumHeight : kNarrowMinimumHeight};
}

// A zero minimum lets surrounding layouts squeeze the panel as far as they need.
QSize MoveList::minimumSizeHint() const {
  return {0, 0};
}

bool MoveList::event(QEvent* event) {
  // A theme or language change redoes the texts, colours and entries, then repaints.
  if (event->type() == UiContext::changeEventType()) {
    _applyTheme();
    _refresh();
    update();
  }
  return QWidget::event(event);
}

bool MoveList::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _scroll->viewport() && event->type() == QEvent::Resize) _layoutFlow();
  return QWidget::eventFilter(watched, event);
}

void MoveList::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _relayout();
}

void MoveList::paintEvent(QPaintEvent*) {
  const AppTheme& theme = UiContext::of(this)->theme();
  const GamePalette& palette = GamePalette::of(theme);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // No tournament sessions exist yet, so the panel colour is never tinted with the overlay.
  const double border = theme.isLight() ? 0.0 : adaptivePanelBorderWidth(this);
  const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
  QPainterPath shape;
  shape.addRoundedRect(box, kListPanelRadius, kListPanelRadius);
  painter.fillPath(shape, toQColor(palette.panel));
  if (border > 0) {
    painter.setPen(QPen(toQColor(palette.outline), border));
    painter.drawPath(shape);
  }
}

void MoveList::_applyTheme() {
  const UiContext* context = UiContext::of(this);
  const AppTheme& theme = context->theme();
  _emptyHint->setText(context->localizations().moveListEmpty());
  _emptyHint->setTextFont(context->font(kHintFontSize));
  _emptyHint->setColor(withAlpha(captionColor(theme), 0.7));
  const QColor handle = withAlpha(iconColor(theme), 0.28);
  // The handle is the icon colour at 28% alpha, written as #AARRGGBB so the stylesheet keeps the
  // transparency.
  _scroll->verticalScrollBar()->setStyleSheet(
      QStringLiteral("QScrollBar:vertical { background: transparent; width: 6px; margin: 4px 1px; }"
                     "QScrollBar::handle:vertical { background: %1; border-radius: 2px;"
                     " min-height: 24px; }"
                     "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical"
                     " { height: 0; }"
                     "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical"
                     " { background: transparent; }")
          .arg(handle.name(QColor::HexArgb)));
}

void MoveList::_seek(int position) {
  // AppModel ignores it while the history may not be browsed.
  _appModel.goToPosition(position);
}

// Produces one entry for each played ply, then, for a finished game only, the review's later
// plies, and finally the result if there is one.
QList<MoveListEntry> MoveList::entriesFor(const MoveHistorySnapshot& snapshot,
                                          const UiContext& context, bool navigable) {
  const AppTheme& theme = context.theme();
  const QColor base = iconColor(theme);
  const QFont regular = context.font(kFontSize);
  const QFont bold = context.font(kFontSize, QFont::Bold);
  const auto& reviewed = snapshot.reviewedMoves;
  const auto markOf = [&](int ply) -> std::optional<MoveMark> {
    // An index out of range or an unreviewed ply gives no mark.
    if (ply < 0 || ply >= static_cast<int>(reviewed.size()) || !reviewed[ply]) return {};
    return reviewed[ply]->mark;
  };
  const auto withMark = [&](QList<TextRun> runs, int ply) {
    if (const std::optional<MoveMark> mark = markOf(ply)) {
      runs.append({moveMarkSymbol(*mark), bold, moveMarkColor(*mark, theme)});
    }
    return runs;
  };
  // An entry seeks to the position after its ply: entry 0 seeks to position 1. When the history
  // may not be navigated, entries get no seek target.
  const auto seekTo = [&](int ply) -> std::optional<int> {
    if (!navigable) return std::nullopt;
    return ply + 1;
  };

  QList<MoveListEntry> entries;
  const int plies = snapshot.plies();
  // Room for the longer of the played and review lists, plus one for the result.
  entries.reserve(std::max<qsizetype>(plies, snapshot.reviewPlyNotations.size()) + 1);
  for (int i = 0; i < plies; ++i) {
    // Only in a finished game is the last played ply the current one: bold, boxed, and keyed
    // move-list-current, which the scroll looks up.
    const bool current = snapshot.finished && i == plies - 1;
    MoveListEntry entry;
    entry.runs = withMark(
        {{QString::fromStdString(snapshot.entries[i]), current ? bold : regular, base}}, i);
    if (current) {
      entry.box = RunsBox{currentMoveBoxFill(), currentMoveBoxBorder(), kCurrentMoveBoxRadius,
                          kCurrentMoveBoxInset};
      entry.key = QStringLiteral("move-list-current");
    } else {
      entry.key = QStringLiteral("move-list-entry-%1").arg(i);
    }
    entry.seekTo = seekTo(i);
    entries.append(entry);
  }
  if (snapshot.finished) {
    const int known = static_cast<int>(snapshot.reviewPlyNotations.size());
    for (int i = plies; i < known; ++i) {
      MoveListEntry entry;
      QString text = numberPrefix(i) + QString::fromStdString(snapshot.reviewPlyNotations[i]);
      entry.runs = withMark({{text, regular, base}}, i);
      // Only the first unplayed ply, and only when its review has both a mark and a notation,
      // shows "→ notation" at 0.6 opacity. Every later ply is faded to 0.45.
      const bool hasBetter = i == plies && i < static_cast<int>(reviewed.size()) && reviewed[i] &&
                             reviewed[i]->mark && reviewed[i]->notation;
      if (hasBetter) {
        entry.runs.append(
            {QStringLiteral(" \u2192 ") + QString::fromStdString(*reviewed[i]->notation), regular,
             base});
        entry.opacity = kNextMoveOpacity;
        entry.key = QStringLiteral("review-next-move");
      } else {
        entry.opacity = kLaterOpacity;
        entry.key = QStringLiteral("move-list-later-%1").arg(i);
      }
      entry.seekTo = seekTo(i);
      entries.append(entry);
    }
  }
  // The result entry has no seek target.
  if (const std::optional<std::string> result = snapshot.result()) {
    MoveListEntry entry;
    entry.runs = {{QString::fromStdString(*result), regular, base}};
    entry.key = QStringLiteral("move-list-result");
    entries.append(entry);
  }
  return entries;
}

MoveTapeData MoveList::tapeDataFor(const MoveHistorySnapshot& snapshot) {
  MoveTapeData tape;
  // The tape lists the played notations, then any review plies beyond them.
  for (const std::string& notation : snapshot.playedNotations) {
    tape.plies.push_back(QString::fromStdString(notation));
  }
  // Later plies of the review follow whether or not the game is finished.
  for (int i = snapshot.plies(); i < static_cast<int>(snapshot.reviewPlyNotations.size()); ++i) {
    tape.plies.push_back(QString::fromStdString(snapshot.reviewPlyNotations[i]));
  }
  for (const std::optional<ReviewedMove>& move : snapshot.reviewedMoves) {
    tape.marks.push_back(move ? move->mark : std::nullopt);
  }
  // The current position is the count of played plies.
  tape.current = snapshot.plies();
  if (const std::optional<std::string> result = snapshot.result()) {
    tape.result = QString::fromStdString(*result);
  }
  return tape;
}

void MoveList::_layoutFlow() {
  // Only the width is given; the flow's height grows with its entries and the scroll area scrolls
  // vertically.
  _flow->layoutForWidth(_scroll->viewport()->width());
}

void MoveList::_refresh() {
  GameController* controller = _appModel.gameController();
  // When the controller changes, its move-history notifications are connected so they request a
  // refresh.
  if (controller != _controller) {
    _controller = controller;
    connectMoveHistoryNotifications(controller, this, [this] { _followModel->request(); });
  }
  _snapshot = readMoveHistory(_appModel);
  QList<MoveListEntry> entries =
      entriesFor(_snapshot, *UiContext::of(this), _appModel.canNavigateHistory());
  // The flow is given new entries only when they differ from what it already shows.
  if (entries != _flow->entries()) _flow->setEntries(std::move(entries));
  // The empty hint shows only for an unfinished game with no entries.
  _emptyHint->setVisible(!_snapshot.finished && _snapshot.entries.empty());

  const int plies = _snapshot.plies();
  const auto& reviewed = _snapshot.reviewedMoves;
  ReviewGraphData graph;
  graph.reviewedMoves = reviewed;
  graph.current = plies;
  graph.interactive = _appModel.canNavigateHistory();
  // The graph is flipped when one player plays as player2.
  graph.flipped = _appModel.playerCount() == 1 && _appModel.playerSide() == Player::player2;
  _graph->setData(std::move(graph));

  _tape->setData(tapeDataFor(_snapshot));

  // The line switch needs a controller to exist.
  _switch = controller && lineSwitchAvailableOf(controller);
  _relayout();
}

MoveListGeometry MoveList::geometryFor(QSize size, MoveListOptions options, int reviewedCount,
                                       bool lineSwitch,
                                       const std::function<int(int height, bool label)>& barWidth) {
  const int w = size.width();
  const int h = size.height();
  MoveListGeometry geometry;
  // Tape mode needs the moveTape option and at least two reviewed moves. Example: w 400, h 200 and
  // a bar 60 wide give the bar (340,0,60,24), the tape (0,0,340,24) and the graph (4,24,392,172).
  // The list takes the full size but is hidden.
  geometry.tapeMode = options.moveTape && reviewedCount >= 2;
  if (geometry.tapeMode) {
    const int row = std::min(h, kTapeRow);
    int bar = 0;
    if (lineSwitch) {
      bar = barWidth(row, false);
      geometry.variationBar = QRect(w - bar, 0, bar, row);
      geometry.variationBarHeight = row;
    }
    geometry.tape = QRect(0, 0, std::max(0, w - bar), row);
    // The graph appears only when h is at least 48.
    if (h - 28 >= 20) geometry.graph = QRect(4, row, std::max(0, w - 8), h - 28);
    geometry.list = QRect(0, 0, w, h);
    return geometry;
  }
  QRect panel(0, 0, w, h);
  // Outside tape mode the strip is up to 30 high, and the bar shows its label when w is at least
  // 240. Without the tape option and with h at least 110, the panel sits below the strip;
  // otherwise it sits beside the bar.
  if (lineSwitch) {
    const int barHeight = std::min(h, kSwitchStrip);
    geometry.variationLabel = w >= 240;
    geometry.variationBarHeight = barHeight;
    const int bar = barWidth(barHeight, geometry.variationLabel);
    geometry.variationBar = QRect(w - bar, 0, bar, barHeight);
    if (!options.moveTape && h >= 110) {
      panel = QRect(0, kSwitchStrip, w, h - kSwitchStrip);
    } else {
      panel = QRect(0, 0, std::max(0, w - bar), h);
    }
  }
  geometry.list = panel;
  // With the tape option outside tape mode, or with at most one reviewed move, the list alone
  // fills the panel.
  if (options.moveTape || reviewedCount <= 1) return geometry;
  // Side by side, the list takes the left half and the graph the right half, inset 4 px at the
  // top, bottom and right.
  if (options.graphBeside) {
    const int half = panel.width() / 2;
    geometry.list = QRect(panel.x(), panel.y(), half, panel.height());
    geometry.graph =
        QRect(panel.x() + half, panel.y() + 4, panel.width() - half - 4, panel.height() - 8);
  } else if (panel.height() >= 110) {
    // Stacked, the graph is 40% of the panel height, clamped to 40–90. A 300 px panel gives 120,
    // clamped to 90: graph (x+8, y+8, w-16, 90), list from y+98 with height 202.
    const int graphHeight = std::clamp(static_cast<int>(0.4 * panel.height()), 40, 90);
    geometry.graph = QRect(panel.x() + 8, panel.y() + 8, panel.width() - 16, graphHeight);
    geometry.list = QRect(panel.x(), panel.y() + 8 + graphHeight, panel.width(),
                          panel.height() - 8 - graphHeight);
  }
  return geometry;
}

void MoveList::_relayout() {
  const MoveListGeometry geometry =
      geometryFor(size(), _options, static_cast<int>(_snapshot.reviewedMoves.size()), _switch,
                  [this](int height, bool label) {
                    _variationBar->setHeight(height);
                    _variationBar->setShowLabel(label);
                    return _variationBar->sizeHint().width();
                  });
  _tapeMode = geometry.tapeMode;
  _variationBar->setVisible(geometry.variationBar.has_value());
  if (geometry.variationBar) _variationBar->setGeometry(*geometry.variationBar);
  _tape->setVisible(geometry.tape.has_value());
  if (geometry.tape) _tape->setGeometry(*geometry.tape);
  _graph->setVisible(geometry.graph.has_value());
  if (geometry.graph) _graph->setGeometry(*geometry.graph);
  // In tape mode the list stays laid out, hidden, ready for when the tape gives way.
  _listFrame->setGeometry(geometry.list);
  _listFrame->setVisible(!geometry.tapeMode);
  _scroll->setGeometry(_listFrame->rect());
  const int inset = MoveListFlow::kSideInset;
  // The hint spans the list frame minus kSideInset on each side.
  _emptyHint->setGeometry(
      QRect(inset, 0, std::max(0, _listFrame->width() - 2 * inset), _listFrame->height()));
  _layoutFlow();
}

void MoveList::_scrollToNewestAfterFrame() {
  // Coalesces record changes within a frame into a single scroll.
  if (_scrollQueued) return;
  _scrollQueued = true;
  runAfterFrame(this, [this] {
    _scrollQueued = false;
    // The flow is laid out first so the entry rectangles include the new entries.
    _layoutFlow();
    const QRect current = _flow->entryRect(_flow->indexOf(QStringLiteral("move-list-current")));
    // A finished game with a laid-out current entry centres that entry; otherwise the view jumps
    // to the bottom, where the newest move is.
    if (_snapshot.finished && !current.isEmpty()) {
      _scroll->ensureVisible(current.center().x(), current.center().y(), current.width() / 2,
                             current.height() / 2);
    } else {
      QScrollBar* bar = _scroll->verticalScrollBar();
      bar->setValue(bar->maximum());
    }
  });
}

}  // namespace zorvathan
