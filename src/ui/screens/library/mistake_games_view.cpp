/*
 * Lists the stored mistake puzzles as one card per game and lets the user practise or delete a
 * game's puzzles. The constructor builds an empty page, then _load reads the puzzles
 * asynchronously, groups them into _games and rebuilds. _buildContent and _buildCard turn _games
 * into cards kept in _cards, which _select restyles in place without a rebuild. A first tap
 * selects a card and a second tap on the selected card practises it, while the delete button
 * selects the card and then asks. _loadGeneration lets only the newest load reach the screen, and
 * QPointer guards stop any coroutine that resumes after the view is gone.
 */
#include "ui/screens/library/mistake_games_view.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "core/game/app_model.h"
#include "core/platform/recorded_task.h"
#include "l10n/app_localizations.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/backgrounds.h"
#include "ui/kit/custom_dialog.h"
#include "ui/kit/layout_helpers.h"
#include "ui/kit/library_panel.h"
#include "ui/kit/library_screen_frame.h"
#include "ui/kit/locale_date_format.h"
#include "ui/kit/review_mark_style.h"
#include "ui/kit/rounded_button.h"
#include "ui/kit/screen_header.h"
#include "ui/kit/selectable_card.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/text_block.h"
#include "ui/screens/library/mistake_puzzles_view.h"
#include "ui/shell/navigator.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

// The played moves of a game's puzzles, each followed by its mark, always left to right.
QLabel* movesLine(const std::vector<MistakePuzzle>& puzzles, const UiContext& ui) {
  // Builds rich text from each puzzle's played move, HTML-escaped, followed by its mark's symbol
  // in bold in the mark's colour; the pairs are joined by a non-breaking space and a space, so two
  // puzzles give "e4<b …>…</b>&nbsp; Nf3<b …>…</b>".
  const AppTheme& theme = ui.theme();
  QStringList parts;
  for (const MistakePuzzle& puzzle : puzzles) {
    parts.append(QStringLiteral("%1<b style=\"color:%2\">%3</b>")
                     .arg(QString::fromStdString(puzzle.played).toHtmlEscaped(),
                          moveMarkColor(puzzle.mark, theme).name(),
                          moveMarkSymbol(puzzle.mark).toHtmlEscaped()));
  }
  auto* line = new QLabel(parts.join(QStringLiteral("&nbsp; ")));
  line->setObjectName(QStringLiteral("mistake-game-moves"));
  line->setTextFormat(Qt::RichText);
  line->setWordWrap(true);
  line->setLayoutDirection(Qt::LeftToRight);
  // Read left to right, but placed at the start of the card like the title.
  line->setAlignment((ui.layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) |
                     Qt::AlignVCenter);
  line->setFont(ui.font(16));
  QPalette colours = line->palette();
  // The moves are drawn in the primary text colour at 72% opacity, dimmer than the card's title.
  colours.setColor(QPalette::WindowText, withAlpha(primaryTextColor(theme), 0.72));
  line->setPalette(colours);
  return line;
}

}  // namespace

MistakeGamesView::MistakeGamesView(AppModel& appModel, QWidget* parent)
    : QWidget(parent), _appModel(appModel), _frame(new LibraryScreenFrame(0, this)) {
  setObjectName(QStringLiteral("mistake-games-view"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_frame);
  // A tap on the frame's background, outside any card, clears the selection.
  _frame->setOnBackgroundTap([this] { _select(std::nullopt); });
  // The first build runs with _games unset, so the page shows its header and an empty content
  // column until the load finishes.
  _build();
  runRecorded([&] { return _load(); });
}

MistakeGamesView::~MistakeGamesView() = default;

bool MistakeGamesView::event(QEvent* event) {
  // A new theme or language: build again with the games as they are.
  if (event->type() == UiContext::changeEventType()) {
    // Deferred with a zero-delay timer, so the rebuild runs after the current event is handled;
    // _games is kept, so nothing is reloaded.
    QTimer::singleShot(0, this, [this] { _build(); });
  }
  return QWidget::event(event);
}

QCoro::Task<> MistakeGamesView::_load() {
  QPointer<MistakeGamesView> self(this);
  // Each call takes a new generation number, so a call started later makes this one's result fail
  // the check below.
  const int generation = ++_loadGeneration;
  auto loading = MistakePuzzles::load();
  const std::vector<MistakePuzzle> puzzles = co_await loading;
  // A load that finishes after the screen closed, or after a newer one, is dropped.
  if (!self || generation != _loadGeneration) co_return;
  // The selection is cleared because an index into the new grouping may point at a different game.
  _games = MistakeGame::group(puzzles);
  _selected.reset();
  _build();
  emit gamesShown();
}

void MistakeGamesView::_build() {
  // The scroll offset is read before the old scroll area is cleared away, so a rebuild keeps the
  // user's place.
  const int scrolled = _scroll ? _scroll->verticalScrollBar()->value() : 0;
  clearLayout(_frame->column());
  // _buildCard refills _cards during this build in index order, so _cards[i] stays the card of
  // game i, which _select relies on.
  _cards.clear();
  _frame->backdrop()->setShowEdgeOrnaments(useWideLayout(this));

  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 24);
  column->setSpacing(0);
  const UiContext* ui = UiContext::of(this);
  auto* header =
      ScreenHeader::forPage(this, ui->localizations().mistakePuzzles(), useWideLayout(this));
  header->setObjectName(QStringLiteral("mistake-games-header"));
  column->addWidget(header);
  column->addSpacing(15);
  column->addWidget(new ShadowRoom(_buildContent()));
  column->addStretch(1);

  _scroll = makeClearScrollArea(page);
  _scroll->setObjectName(QStringLiteral("mistake-games-scroll"));
  _frame->column()->addWidget(_scroll);
  UiContext::announce(_frame);
  // The offset is restored on the next event-loop turn, once the new page is laid out and the bar
  // has its range; the QPointer capture skips the restore if this scroll area was deleted by then.
  QTimer::singleShot(0, _scroll, [scroll = _scroll, scrolled] {
    if (scroll) scroll->verticalScrollBar()->setValue(scrolled);
  });
}

QWidget* MistakeGamesView::_buildContent() {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  // Before the first load finishes the content stays empty rather than showing the all-fixed
  // message.
  if (!_games) return content;
  // A finished load with no games shows the all-fixed panel instead of cards.
  if (_games->empty()) {
    const UiContext* ui = UiContext::of(this);
    auto* fixed = new TextBlock(ui->localizations().mistakePuzzleAllFixed());
    fixed->setObjectName(QStringLiteral("mistake-games-all-fixed"));
    fixed->setTextFont(ui->font(16, QFont::Bold));
    fixed->setColor(toQColor(ui->theme().legible(ArgbColor{0xFF7ECF7E})));
    fixed->setAlignment(Qt::AlignCenter);
    column->addWidget(new LibraryPanel(fixed, 16));
    return content;
  }
  for (int i = 0; i < int(_games->size()); ++i) column->addWidget(_buildCard(i));
  return content;
}

SelectableCard* MistakeGamesView::_buildCard(int index) {
  const UiContext* ui = UiContext::of(this);
  const AppTheme& theme = ui->theme();
  const MistakeGame& game = (*_games)[std::size_t(index)];
  // Compares an optional<int> with the index, so no card is selected while _selected is empty.
  const bool selected = _selected == index;

  auto* text = new QWidget;
  auto* column = new QVBoxLayout(text);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  // The title is the localized earlier-games label for a group marked earlierGames, otherwise the
  // game's save time formatted for the current language.
  auto* title = new TextBlock(
      game.earlierGames
          ? ui->localizations().mistakePuzzleEarlierGames()
          : LocaleDateFormat(ui->localizations().languageCode()).dateTime(game.savedAt()));
  title->setObjectName(QStringLiteral("mistake-game-title"));
  title->setTextFont(ui->font(17, selected ? QFont::ExtraBold : QFont::Bold));
  title->setColor(SelectableCard::textColor(theme, selected, primaryTextColor(theme)));
  column->addWidget(title);
  column->addWidget(movesLine(game.puzzles, *ui));

  // The callbacks capture a QPointer and the index rather than this, so a button pressed after the
  // view was destroyed does nothing.
  QPointer<MistakeGamesView> self(this);
  auto* remove = new CardActionButton(
      [self, index] {
        if (!self) return;
        // Deleting selects the card first, so the highlighted card is the one the confirmation
        // dialog is about.
        self->_select(index);
        runRecorded([&] { return self->_delete(index); });
      },
      AppIcons::styledSavedGameDelete());
  remove->setObjectName(deleteKey(index));
  remove->setToolTip(ui->localizations().delete_());
  auto* card = new SelectableCard(
      selected,
      [self, index] {
        if (self) self->_tapCard(index);
      },
      {remove}, text, cardKey(index));
  card->setObjectName(QStringLiteral("mistake-game-%1").arg(index));
  _cards.push_back(card);
  return card;
}

void MistakeGamesView::_select(std::optional<int> index) {
  // An unchanged index returns at once instead of restyling every card.
  if (index == _selected) return;
  _selected = index;
  const UiContext* ui = UiContext::of(this);
  const AppTheme& theme = ui->theme();
  for (int i = 0; i < int(_cards.size()); ++i) {
    SelectableCard* card = _cards[std::size_t(i)];
    // A card that has been deleted leaves a null QPointer and is skipped.
    if (!card) continue;
    const bool selected = _selected == i;
    card->setSelected(selected);
    // The title is found by the object name set in _buildCard, so the two must match; its weight
    // and colour follow the card's selected state.
    if (auto* title = card->findChild<TextBlock*>(QStringLiteral("mistake-game-title"))) {
      title->setTextFont(ui->font(17, selected ? QFont::ExtraBold : QFont::Bold));
      title->setColor(SelectableCard::textColor(theme, selected, primaryTextColor(theme)));
    }
  }
}

void MistakeGamesView::_tapCard(int index) {
  // A tap on the already selected card practises it; a tap on any other card only selects it.
  if (_selected == index) {
    runRecorded([&] { return _practise(index); });
  } else {
    _select(index);
  }
}

QCoro::Task<> MistakeGamesView::_practise(int index) {
  QPointer<MistakeGamesView> self(this);
  Navigator* navigator = Navigator::of(this);
  // The index is checked against the current _games, which a load may have replaced since the card
  // was built.
  if (!navigator || !_games || index >= int(_games->size())) co_return;
  auto pushing = navigator->push(
      std::make_unique<MistakePuzzlesView>(_appModel, (*_games)[std::size_t(index)].puzzles));
  co_await pushing;
  if (!self) co_return;
  // Once the push task finishes, the stored puzzles are read again so the cards match what
  // practising changed.
  runRecorded([&] { return _load(); });
}

QCoro::Task<> MistakeGamesView::_delete(int index) {
  QPointer<MistakeGamesView> self(this);
  if (!_games || index >= int(_games->size())) co_return;
  // The game is copied before any await, since a load finishing while the dialog is open replaces
  // _games.
  const MistakeGame game = (*_games)[std::size_t(index)];
  const AppLocalizations texts = UiContext::of(this)->localizations();
  auto asking = showCustomAlertDialog<bool>(
      this, texts.mistakePuzzleDeleteGameTitle(), texts.deleteSavedGameConfirm(),
      {CustomAlertDialogAction<bool>{texts.delete_(), true, QColor::fromRgba(kDestructiveColor)},
       CustomAlertDialogAction<bool>{texts.cancel(), false, std::nullopt}});
  const std::optional<bool> confirmed = co_await asking;
  // A dismissed dialog gives no value and counts as cancel.
  if (!confirmed.value_or(false) || !self) co_return;
  auto removing = MistakePuzzles::removeGame(game);
  co_await removing;
  if (!self) co_return;
  // The reload is awaited here rather than passed to runRecorded, so _games already holds the new
  // list when it is checked below.
  auto loading = _load();
  co_await loading;
  if (!self) co_return;
  // Nothing left to practise: back to where the screen was opened from.
  if (_games && _games->empty()) {
    // Pops only while this screen is on top, so a screen pushed meanwhile is not closed in its
    // place.
    if (Navigator* navigator = Navigator::of(this); navigator && navigator->isCurrent(this)) {
      navigator->pop();
    }
  }
}

}  // namespace zorvathan
