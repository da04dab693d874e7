/*
 * Builds the Setup page's placement lesson from a table of four example white armies.
 * placementSteps() fills that table once, on its first call. PlacementRulesDiagram keeps the
 * current step index, and goTo() changes it and rebuilds. buildContent then lays out the step
 * tabs, an info card with a BudgetBar and Back/Next buttons, and a PlacementBoard for the same
 * index. The board looks its step up in the table at every paint, while the bar takes its points
 * once, when it is made.
 */
#include "ui/screens/onboarding/placement_rules_diagram.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

#include "l10n/app_localizations.h"
#include "ui/kit/layout_helpers.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/text_block.h"
#include "ui/screens/onboarding/onboarding_kit.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

using Highlight = PlacementStep::Highlight;
// The points limit of every army: the bar's text, its fill fraction and its colour are all
// measured against it.
constexpr int kBudget = 39;

// Rank 1 of every step, a to h.
void placeBackRank(PlacementStep& step) {
  using T = ChessPieceType;
  const T rank[8] = {T::pawn, T::pawn, T::pawn, T::archbishop, T::king, T::chancellor, T::pawn,
                     T::pawn};
  // Row 7 is rank 1 because row 0 is rank 8, and every one of the four steps starts from this same
  // rank.
  for (int col = 0; col < 8; ++col) step.pieces[7][std::size_t(col)] = rank[col];
}

// Puts pawns on one rank from fromCol to toCol, both included. Rank r is row 8 - r, so rank 2
// fills row 6 and rank 3 fills row 5.
void pawns(PlacementStep& step, int rank, int fromCol, int toCol) {
  for (int col = fromCol; col <= toCol; ++col) {
    step.pieces[std::size_t(8 - rank)][std::size_t(col)] = ChessPieceType::pawn;
  }
}

// The board: lesson board in its rounded frame, highlights and tints, then the pieces.
class PlacementBoard : public FramedLessonBoard {
 public:
  explicit PlacementBoard(int step)
      : FramedLessonBoard(QStringLiteral("placement-board"), 4), _step(step) {}

 private:
  void paintBoard(QPainter& painter, const QRectF& board) override {
    const PlacementStep& step = placementSteps()[std::size_t(_step)];
    // Gives each square's tint. A green or red highlight comes first, and a square without one is
    // tinted only when its row is listed in tintedRows; every other square gets no tint.
    paintOnboardingBoard(painter, board, [&](int row, int col) -> std::optional<QColor> {
      const Highlight highlight = step.highlights[std::size_t(row)][std::size_t(col)];
      if (highlight == Highlight::green) return QColor::fromRgba(0x997CB87C);
      if (highlight == Highlight::red) return QColor::fromRgba(0x99C97070);
      if (std::count(step.tintedRows.begin(), step.tintedRows.end(), row)) {
        return QColor::fromRgba(0x404B96E6);
      }
      return std::nullopt;
    });
    // Cells are the board width / 8, so a 320-wide board gives 40-pixel cells and the piece at row
    // r, column c starts at (c*40, r*40) from the board's corner.
    const double cell = board.width() / 8.0;
    const QString pieceTheme = lessonPieceTheme(this);
    for (int row = 0; row < 8; ++row) {
      for (int col = 0; col < 8; ++col) {
        const auto& type = step.pieces[std::size_t(row)][std::size_t(col)];
        if (!type) continue;
        paintLessonPiece(painter,
                         QRectF(board.left() + col * cell, board.top() + row * cell, cell, cell),
                         0.82, pieceTheme, *type, Player::player1);
      }
    }
  }

  int _step;
};

// The budget bar: the side's name, the points spent of 39 and the filled track.
class BudgetBar : public QWidget {
 public:
  BudgetBar(const QString& side, int points) : _side(side), _points(points) {
    setObjectName(QStringLiteral("placement-budget"));
    // What it paints, for a screen reader.
    setAccessibleName(QStringLiteral("%1 %2/%3").arg(side).arg(points).arg(kBudget));
    setFixedHeight(32);
    setLayoutDirection(Qt::LeftToRight);
  }
  // Exactly 39 points gets one colour, fewer another and more a third, so an overspent army looks
  // different from an unfinished one.
  static QColor fillColor(int points) {
    if (points == kBudget) return QColor::fromRgba(0xFF7ECF7E);
    return QColor::fromRgba(points < kBudget ? 0xFF8AB8F0 : 0xFFCF7E7E);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const UiContext& ui = *UiContext::of(this);
    painter.setFont(ui.font(12, QFont::Medium));
    painter.setPen(primaryTextColor(ui.theme()));
    const QRectF line(0, 0, width(), 18);
    painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, _side);
    painter.setFont(ui.font(12));
    painter.setPen(secondaryTextColor(ui.theme()));
    painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("%1/%2").arg(_points).arg(kBudget));
    const QRectF track(0, 24, width(), 6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(primaryTextColor(ui.theme()), 0.08));
    painter.drawRoundedRect(track, 4, 4);
    // Clamped so that an army over 39 fills the track without drawing past it; 35 points fills
    // 35/39, about 90% of the width.
    const double fraction = std::clamp(double(_points) / kBudget, 0.0, 1.0);
    painter.setBrush(fillColor(_points));
    painter.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * fraction, 6), 4, 4);
  }

 private:
  QString _side;
  int _points;
};

}  // namespace

const std::array<PlacementStep, 4>& placementSteps() {
  // Built on the first call and shared afterwards. Step 0 is the back rank alone. Step 1 adds full
  // ranks 2 and 3 and tints rows 4 and 5, which are ranks 4 and 3. Step 2 also fills c–f on rank 4
  // and marks every occupied square green. Step 3 leaves c–f of rank 3 empty, fills c–f of ranks 4
  // and 5, and marks c–f of ranks 3 to 5 red.
  static const std::array<PlacementStep, 4> steps = [] {
    std::array<PlacementStep, 4> s{};
    for (PlacementStep& step : s) placeBackRank(step);
    s[0].points = 19;
    pawns(s[1], 2, 0, 7);
    pawns(s[1], 3, 0, 7);
    s[1].tintedRows = {4, 5};
    s[1].points = 35;
    pawns(s[2], 2, 0, 7);
    pawns(s[2], 3, 0, 7);
    pawns(s[2], 4, 2, 5);
    for (int row = 0; row < 8; ++row) {
      for (int col = 0; col < 8; ++col) {
        if (s[2].pieces[std::size_t(row)][std::size_t(col)]) {
          s[2].highlights[std::size_t(row)][std::size_t(col)] = Highlight::green;
        }
      }
    }
    s[2].points = 39;
    pawns(s[3], 2, 0, 7);
    pawns(s[3], 3, 0, 1);
    pawns(s[3], 3, 6, 7);
    pawns(s[3], 4, 2, 5);
    pawns(s[3], 5, 2, 5);
    for (int rank : {3, 4, 5}) {
      for (int col = 2; col <= 5; ++col) {
        s[3].highlights[std::size_t(8 - rank)][std::size_t(col)] = Highlight::red;
      }
    }
    s[3].points = 39;
    return s;
  }();
  return steps;
}

PlacementRulesDiagram::PlacementRulesDiagram(QWidget* parent)
    : LessonDiagram(QStringLiteral("placement-rules-diagram"), Arrangement::wideOrNarrow, parent) {
  rebuild();
}

void PlacementRulesDiagram::goTo(int index) {
  // Out-of-range indices and the step already shown return early, so clicking the active tab does
  // not rebuild.
  if (index < 0 || index >= 4 || index == _step) return;
  _step = index;
  rebuild();
}

void PlacementRulesDiagram::buildContent(QVBoxLayout* column) {
  const UiContext& ui = *UiContext::of(this);
  const AppLocalizations& t = ui.localizations();
  const AppTheme& theme = ui.theme();
  const bool phone = isPhoneViewport(this);
  const bool wide = builtWide();
  column->setSpacing(16);

  struct Texts {
    QString title;
    QString kind;
    QString badge;
    QString description;
  };
  const Texts texts[4] = {
      {t.onboardingSetupStepBudget(), QStringLiteral("info"), t.onboardingSetupBadgeBudget(),
       t.onboardingSetupDescBudget()},
      {t.onboardingSetupStepOrder(), QStringLiteral("info"), t.onboardingSetupBadgeOrder(),
       t.onboardingSetupDescOrder()},
      {t.onboardingSetupStepValid(), QStringLiteral("ok"), t.onboardingSetupBadgeValid(),
       t.onboardingSetupDescValid()},
      {t.onboardingSetupStepInvalid(), QStringLiteral("bad"), t.onboardingSetupBadgeInvalid(),
       t.onboardingSetupDescInvalid()},
  };

  // Both containers are made, and the unused one is deleted because it never gets a parent that
  // would free it. On a phone each tab has stretch 1, so the four tabs share the width.
  auto* flow = new FlowRow(8, 8);
  auto* phoneRow = new QHBoxLayout;
  phoneRow->setSpacing(8);
  for (int i = 0; i < 4; ++i) {
    QAbstractButton* tab = makeOnboardingStepTab(
        i, texts[i].title, i == _step, [this, i] { goTo(i); }, phone, this);
    tab->setObjectName(QStringLiteral("placement-step-") + QString::number(i));
    if (phone) {
      phoneRow->addWidget(tab, 1);
    } else {
      flow->addWidget(tab);
    }
  }
  if (phone) {
    delete flow;
    column->addLayout(phoneRow);
  } else {
    delete phoneRow;
    column->addWidget(flow);
  }

  const Texts& shown = texts[_step];
  const PlacementStep& step = placementSteps()[std::size_t(_step)];
  auto* card = new LessonTintPanel(true);
  auto* info = new QVBoxLayout(card);
  info->setContentsMargins(16, 16, 16, 16);
  info->setSpacing(10);
  auto* heading = new FlowRow(10, 8);
  auto* title = new TextBlock(shown.title);
  title->setTextFont(ui.font(16, QFont::Bold));
  title->setColor(primaryTextColor(theme));
  title->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // A fixed width of the natural text width plus 2 keeps the title from stretching, so the badge
  // sits right after it in the flow row.
  title->setFixedWidth(int(title->naturalWidth()) + 2);
  heading->addWidget(title);
  heading->addWidget(new OnboardingStepBadge(shown.kind, shown.badge));
  info->addWidget(heading);
  auto* description = new TextBlock(shown.description);
  description->setObjectName(QStringLiteral("placement-description"));
  description->setTextFont(ui.font(13));
  description->setColor(secondaryTextColor(theme));
  // In the wide layout the description and a stretch take the spare height, which pushes the bar
  // and buttons to the card's bottom. In the narrow layout they follow after 6 pixels.
  info->addWidget(description, wide ? 1 : 0, Qt::AlignTop);
  if (wide) {
    info->addStretch(1);
  } else {
    info->addSpacing(6);
  }
  info->addWidget(new BudgetBar(t.white(), step.points));
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  // Back shows from step 1 and Next shows up to step 2, each with stretch 1, so on step 0 or step
  // 3 the single button fills the row. The lambdas read _step when clicked, not when built.
  if (_step > 0) {
    buttons->addWidget(makeOnboardingNavButton(t.back(), [this] { goTo(_step - 1); }, false), 1);
  }
  if (_step < 3) {
    buttons->addWidget(makeOnboardingNavButton(
                           t.onboardingNextStep(), [this] { goTo(_step + 1); }, true),
                       1);
  }
  info->addSpacing(6);
  info->addLayout(buttons);

  auto* board = new PlacementBoard(_step);
  // Wide: the 300-pixel board sits top-aligned to the left of the card, whose minimum height
  // matches it. Otherwise the board is stacked above the card.
  if (wide) {
    auto* row = new QHBoxLayout;
    row->setSpacing(20);
    board->setFixedSize(300, 300);
    card->setMinimumHeight(300);
    row->addWidget(board, 0, Qt::AlignTop);
    row->addWidget(card, 1);
    column->addLayout(row);
  } else {
    column->addWidget(board);
    column->addWidget(card);
  }
}

}  // namespace zorvathan
