/*
 * Builds a compact summary of a game review: one line of blunder, mistake and inaccuracy counts
 * per given side, a row of both sides' accuracy, and a progress bar while the review runs. Data
 * comes either from setData or, in the AppModel constructor, from _follow, which reads the
 * controller's review on each model change and each move-history notification. setData rebuilds
 * only when the data differs from what it holds. _rebuild deletes every child row and widget and
 * lays them out again from _data, the theme and the font size; a UI context change triggers it
 * too. SideDisc and ReviewProgressBar are the small painted pieces it places.
 */
#include "ui/screens/game/review_summary_line.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/game/app_model.h"
#include "core/game/game_controller.h"
#include "core/settings/game_palette.h"
#include "ui/kit/move_history_source.h"
#include "ui/kit/review_mark_style.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/styled_runs_label.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

// Two spaces, a middle dot and two spaces, placed between mark groups and between accuracy values.
const QString kSeparator = QStringLiteral("  \u00B7  ");
// Pixel gap between a side's disc and its counts line.
constexpr int kDiscGap = 7;
// Fixed size of the progress bar in pixels; kProgressSpace is the gap left above it.
constexpr int kProgressWidth = 120;
constexpr int kProgressHeight = 3;
constexpr int kProgressSpace = 6;

// Suffix for object names; any side other than player2 is named player1.
QString sideName(Player side) {
  return side == Player::player2 ? QStringLiteral("player2") : QStringLiteral("player1");
}

}  // namespace

// player2 reads the black fields and any other side the white ones; accuracyOf below splits the
// same way.
const std::optional<ReviewSummary>& ReviewSummaryData::summaryOf(Player side) const {
  return side == Player::player2 ? black : white;
}

const std::optional<double>& ReviewSummaryData::accuracyOf(Player side) const {
  return side == Player::player2 ? blackAccuracy : whiteAccuracy;
}

ReviewSummaryLine::ReviewSummaryLine(std::vector<Player> sides, double fontSize, QWidget* parent)
    : QWidget(parent),
      _sides(std::move(sides)),
      _fontSize(fontSize),
      _column(new QVBoxLayout(this)) {
  setObjectName(QStringLiteral("review-summary"));
  _column->setContentsMargins(0, 0, 0, 0);
  _column->setSpacing(0);
  // The height is fixed to what the built rows need, so the widget takes no vertical space when
  // _rebuild adds nothing.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // With default data no side has a summary, so this first build adds no rows.
  _rebuild();
}

ReviewSummaryLine::ReviewSummaryLine(AppModel& appModel, std::vector<Player> sides, double fontSize,
                                     QWidget* parent)
    : ReviewSummaryLine(std::move(sides), fontSize, parent) {
  // Must be set before _follow, which dereferences _appModel.
  _appModel = &appModel;
  // A model change may bring a different game controller, so _follow re-reads it each time.
  connect(&appModel, &AppModel::changed, this, &ReviewSummaryLine::_follow);
  _follow();
}

void ReviewSummaryLine::setData(const ReviewSummaryData& data) {
  // The defaulted operator== compares every field, so an unchanged review costs no rebuild.
  if (data == _data) return;
  _data = data;
  _rebuild();
}

void ReviewSummaryLine::_follow() {
  GameController* controller = _appModel->gameController();
  // Move-history notifications are hooked only when the controller differs from the held one, so
  // repeated model changes do not connect the same controller again. _controller is a QPointer and
  // reads null once that controller is destroyed.
  if (controller != _controller) {
    _controller = controller;
    connectMoveHistoryNotifications(controller, this, [this] { _follow(); });
  }
  ReviewSummaryData data;
  data.white = reviewSummaryOf(controller, Player::player1);
  data.black = reviewSummaryOf(controller, Player::player2);
  data.whiteAccuracy = reviewAccuracyOf(controller, Player::player1);
  data.blackAccuracy = reviewAccuracyOf(controller, Player::player2);
  data.running = reviewRunningOf(controller);
  setData(data);
}

bool ReviewSummaryLine::event(QEvent* event) {
  // Fonts and colours are copied into the runs when they are built, so a theme or language change
  // needs a full rebuild.
  if (event->type() == UiContext::changeEventType()) _rebuild();
  return QWidget::event(event);
}

void ReviewSummaryLine::_clear() {
  // Rows are layouts nested in the column (deleting one deletes the layouts inside it); every
  // widget in them is a direct child of this one. Nothing in them handles an event right now.
  while (QLayoutItem* item = _column->takeAt(0)) delete item;
  qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
}

void ReviewSummaryLine::_rebuild() {
  _clear();

  const UiContext* context = UiContext::of(this);
  const AppTheme& theme = context->theme();
  const QColor text = iconColor(theme);
  const QFont regular = context->font(_fontSize);
  const QFont bold = context->font(_fontSize, QFont::Bold);
  // For example, a font size of 14 gives a disc diameter of 9.8.
  const double discSize = 0.7 * _fontSize;

  struct SideSummary {
    Player side;
    ReviewSummary summary;
  };
  std::vector<SideSummary> shown;
  for (Player side : _sides) {
    const std::optional<ReviewSummary>& summary = _data.summaryOf(side);
    // A side is listed only with a summary of at least one move; missing or empty summaries are
    // skipped.
    if (summary && summary->moves >= 1) shown.push_back({side, *summary});
  }
  if (shown.empty()) {
    // Nothing to show: after _clear the column is empty, and updateGeometry lets the layout shrink
    // it to zero height.
    updateGeometry();
    return;
  }
  // Totals cover only the listed sides and feed the progress fraction. Every listed side has at
  // least one move, so movesTotal is never zero below.
  int reviewedTotal = 0;
  int movesTotal = 0;
  for (const SideSummary& entry : shown) {
    reviewedTotal += entry.summary.reviewed;
    movesTotal += entry.summary.moves;
  }

  // Centres a row by putting equal stretches on both sides of it.
  const auto addRow = [&](QHBoxLayout* row) {
    auto* holder = new QHBoxLayout;
    holder->setContentsMargins(0, 0, 0, 0);
    holder->addStretch(1);
    holder->addLayout(row);
    holder->addStretch(1);
    _column->addLayout(holder);
  };
  const auto newRow = [] {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    return row;
  };

  for (const SideSummary& entry : shown) {
    QHBoxLayout* row = newRow();
    // With a single given side no disc is drawn; with more, each line starts with its side's disc.
    if (_sides.size() > 1) {
      row->addWidget(new SideDisc(entry.side, discSize, this), 0, Qt::AlignVCenter);
      row->addSpacing(kDiscGap);
    }
    QList<TextRun> runs;
    // All three groups are always written, zero counts included, in this order: blunders,
    // mistakes, inaccuracies.
    const std::pair<MoveMark, int> groups[] = {{MoveMark::blunder, entry.summary.blunders},
                                               {MoveMark::mistake, entry.summary.mistakes},
                                               {MoveMark::inaccuracy, entry.summary.inaccuracies}};
    for (const auto& [mark, count] : groups) {
      // A separator goes before each group except the first, giving symbol 2 · symbol 0 · symbol
      // 1.
      if (!runs.isEmpty()) runs.append({kSeparator, regular, text});
      runs.append({moveMarkSymbol(mark), bold, moveMarkColor(mark, theme)});
      runs.append({QStringLiteral(" %1").arg(count), regular, text});
    }
    auto* label = new StyledRunsLabel(this);
    label->setObjectName(QStringLiteral("review-summary-") + sideName(entry.side));
    label->setRuns(runs);
    row->addWidget(label, 0, Qt::AlignVCenter);
    addRow(row);
  }

  // The accuracy row lists the given sides first, in their order, then whichever of player1 and
  // player2 is missing. For example, sides {player2} become {player2, player1}.
  std::vector<Player> accuracySides = _sides;
  for (Player side : {Player::player1, Player::player2}) {
    if (std::find(accuracySides.begin(), accuracySides.end(), side) == accuracySides.end()) {
      accuracySides.push_back(side);
    }
  }
  std::vector<double> accuracies;
  for (Player side : accuracySides) {
    const std::optional<double>& accuracy = _data.accuracyOf(side);
    // The loop stops at the first side without an accuracy. The sizes then differ and the row is
    // skipped, so it appears only when every listed side has one.
    if (!accuracy) break;
    accuracies.push_back(*accuracy);
  }
  if (accuracies.size() == accuracySides.size()) {
    auto* rowWidget = new QWidget(this);
    rowWidget->setObjectName(QStringLiteral("review-accuracy"));
    auto* row = new QHBoxLayout(rowWidget);
    // Top margin of 0.4 × font size, so 14 gives 5.6, rounded to 6 px.
    row->setContentsMargins(0, int(std::lround(0.4 * _fontSize)), 0, 0);
    row->setSpacing(0);
    for (std::size_t i = 0; i < accuracySides.size(); ++i) {
      if (i > 0) {
        auto* separator = new StyledRunsLabel(rowWidget);
        separator->setRuns({{kSeparator, regular, text}});
        row->addWidget(separator, 0, Qt::AlignVCenter);
      }
      row->addWidget(new SideDisc(accuracySides[i], discSize, rowWidget), 0, Qt::AlignVCenter);
      row->addSpacing(int(std::lround(0.4 * _fontSize)));
      auto* value = new StyledRunsLabel(rowWidget);
      value->setObjectName(QStringLiteral("review-accuracy-") + sideName(accuracySides[i]));
      // Rounded to a whole percent; 87.5 becomes 88%, since lround rounds halves away from zero.
      value->setRuns({{QStringLiteral("%1%").arg(std::lround(accuracies[i])), bold, text}});
      row->addWidget(value, 0, Qt::AlignVCenter);
    }
    // The accuracy widget is wrapped in a plain row so addRow can centre it like the counts lines.
    QHBoxLayout* holder = newRow();
    holder->addWidget(rowWidget);
    addRow(holder);
  }

  // The bar shows only while the review runs and plies remain; for example, 30 reviewed of 40
  // gives a fraction of 0.75.
  if (_data.running && reviewedTotal < movesTotal) {
    _column->addSpacing(kProgressSpace);
    auto* bar = new ReviewProgressBar(double(reviewedTotal) / movesTotal, this);
    bar->setObjectName(QStringLiteral("review-summary-progress"));
    QHBoxLayout* row = newRow();
    row->addWidget(bar);
    addRow(row);
  }
  updateGeometry();
}

SideDisc::SideDisc(Player side, double diameter, QWidget* parent)
    : QWidget(parent), _side(side), _diameter(diameter) {
  // One pixel more than the rounded-up diameter, so the antialiased ring is not cut off; 9.8 gives
  // 11 × 11.
  const int extent = int(std::ceil(diameter)) + 1;
  setFixedSize(extent, extent);
}

void SideDisc::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF circle((width() - _diameter) / 2, (height() - _diameter) / 2, _diameter, _diameter);
  // player2 is filled black and any other side a fixed light colour.
  painter.setBrush(_side == Player::player2 ? QColor(Qt::black) : QColor::fromRgba(0xFFD7DEE6));
  painter.setPen(QPen(secondaryTextColor(UiContext::of(this)->theme()), 1.0));
  // Inset by half the 1 px pen so the whole stroke stays inside the circle.
  painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
}

ReviewProgressBar::ReviewProgressBar(double fraction, QWidget* parent)
    : QWidget(parent), _fraction(std::clamp(fraction, 0.0, 1.0)) {
  setFixedSize(kProgressWidth, kProgressHeight);
}

void ReviewProgressBar::paintEvent(QPaintEvent*) {
  const AppTheme& theme = UiContext::of(this)->theme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  QPainterPath track;
  track.addRoundedRect(QRectF(rect()), 2, 2);
  painter.fillPath(track, toQColor(GamePalette::of(theme).outline));
  // Clipping to the rounded track rounds the fill's ends as well; 0.75 of 120 px fills 90 px.
  painter.setClipPath(track);
  painter.fillRect(QRectF(0, 0, width() * _fraction, height()), secondaryTextColor(theme));
}

}  // namespace zorvathan
