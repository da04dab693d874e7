/*
 * Shows the saved games in two sections, the autosave and the library, and runs their actions:
 * open, rename, share, delete and import from the clipboard. _reload switches the list to loading
 * and starts _load, which fills _entries unless a newer load has started or the view is gone.
 * _showList then draws a spinner, the empty state, or a scroll area whose cards are built lazily.
 * _buildEntries flattens the entries into _rows of headings and cards, and _buildNextRows inserts
 * them in batches before the page's two trailing items as scrolling or a taller window nears their
 * end. The selection is kept by entry id in _selectedId: a first tap selects a card and a second
 * opens it.
 */
#include "ui/screens/library/saved_games_view.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <exception>

#include "core/game/app_model.h"
#include "core/persistence/autosave_fallback_file.h"
#include "core/persistence/game_state_storage.h"
#include "core/persistence/saved_game_export.h"
#include "core/platform/app_log.h"
#include "core/platform/recorded_task.h"
#include "l10n/app_localizations.h"
#include "rules/move_list_import.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/backgrounds.h"
#include "ui/kit/custom_dialog.h"
#include "ui/kit/layout_helpers.h"
#include "ui/kit/library_screen_frame.h"
#include "ui/kit/locale_date_format.h"
#include "ui/kit/move_list_import_issue_message.h"
#include "ui/kit/rounded_button.h"
#include "ui/kit/saved_game_card.h"
#include "ui/kit/saved_game_dialogs.h"
#include "ui/kit/screen_header.h"
#include "ui/kit/status_overlay.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/text_block.h"
#include "ui/shell/navigator.h"
#include "ui/shell/screen_pages.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

// A phone-sized window takes the narrow header: no docs and settings actions, and a title that
// shrinks to fit instead of being cut.
bool wideHeader(const QWidget* view) {
  // The wide header needs both the wide layout and a window larger than a phone's.
  return useWideLayout(view) && !isPhoneViewport(view);
}

// The import control: plain text in the theme's caption colour, no face.
class TextButton : public QAbstractButton {
 public:
  TextButton(const QString& label, QWidget* parent = nullptr) : QAbstractButton(parent) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    // The Maximum horizontal policy keeps the button at its text width instead of stretching
    // across the row.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
  }

  QSize sizeHint() const override {
    const QFontMetricsF metrics(labelFont());
    // The size is the text's advance and line height, each rounded up, plus 16 pixels of padding:
    // a label 120.3 pixels wide gives a width of 137.
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()))) + 16,
                 int(std::ceil(metrics.height())) + 16);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QColor color = captionColor(appThemeOf(this));
    // A pressed button draws its caption at 60% of the colour's alpha.
    if (isDown()) color = alphaTimes(color, 0.6);
    painter.setPen(color);
    painter.setFont(labelFont());
    painter.drawText(rect(), Qt::AlignCenter, text());
  }
  bool event(QEvent* event) override {
    // The font comes from the UI context, so a context change invalidates the size hint.
    if (event->type() == UiContext::changeEventType()) updateGeometry();
    return QAbstractButton::event(event);
  }

 private:
  QFont labelFont() const { return UiContext::of(this)->font(16, QFont::DemiBold); }
};

// Cards built at once when the list is shown (enough for a tall window), then per step as the
// end of the built ones comes near: a large library shows at once.
constexpr int kFirstCards = 24;
// Later batches are smaller: each step of _buildRowsTo adds 16 cards.
constexpr int kMoreCards = 16;

// Keys set in a game's state before it is pushed, holding the library save's id and name;
// kImportedGame is erased from an imported game's state before it opens.
constexpr const char* kLibrarySaveId = "__librarySaveId";
constexpr const char* kLibrarySaveName = "__librarySaveName";
constexpr const char* kImportedGame = "__importedGame";

}  // namespace

SavedGamesView::SavedGamesView(AppModel& appModel, QWidget* parent)
    : QWidget(parent), _appModel(appModel), _frame(new LibraryScreenFrame(0, this)) {
  setObjectName(QStringLiteral("saved-games-view"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_frame);
  // Tapping the frame's background clears the selection.
  _frame->setOnBackgroundTap([this] { _select(std::nullopt); });
  _build();
  // _build runs first so that _listArea exists; _reload then shows the spinner and starts the
  // first load.
  _reload();
}

SavedGamesView::~SavedGamesView() = default;

bool SavedGamesView::event(QEvent* event) {
  // A new theme or language: build the screen again with the list as it is.
  if (event->type() == UiContext::changeEventType()) {
    QTimer::singleShot(0, this, [this] { _build(); });
  }
  // A window narrowed to a phone's or widened again changes the header's layout.
  if (event->type() == QEvent::Resize) {
    const auto* header = findChild<ScreenHeader*>(QStringLiteral("saved-games-header"));
    // Rebuilds only when the header's having actions no longer matches wideHeader, so ordinary
    // resizes do not rebuild.
    if (header && (header->actions() != nullptr) != wideHeader(this)) {
      QTimer::singleShot(0, this, [this] { _build(); });
    }
  }
  return QWidget::event(event);
}

QString SavedGamesView::modeLabel(const AppLocalizations& texts, std::optional<int> playerCount) {
  // A missing count reads as 0 and gets the plain chess label; 1, 2 and 3 give one-player,
  // two-player and engine-versus-engine.
  switch (playerCount.value_or(0)) {
    case 1: return texts.onePlayer();
    case 2: return texts.twoPlayer();
    case 3: return texts.engineVsEngine();
    default: return texts.chess();
  }
}

void SavedGamesView::_build() {
  QVBoxLayout* column = _frame->column();
  clearLayout(column);
  const UiContext* ui = UiContext::of(this);
  const AppLocalizations& texts = ui->localizations();
  // Spacings follow the text scale: at 1.5, the gap under the header is lround(22.5) = 23.
  const double scale = ui->textScale();

  auto* header = ScreenHeader::forPage(this, texts.savedGamesTitle(), wideHeader(this));
  header->setObjectName(QStringLiteral("saved-games-header"));
  column->addWidget(header);
  column->addSpacing(int(std::lround(15 * scale)));

  auto* importRow = new QHBoxLayout;
  importRow->setContentsMargins(0, 0, 0, 0);
  importRow->addStretch(1);
  auto* importButton = new TextButton(texts.importFromClipboard());
  importButton->setObjectName(QStringLiteral("import-from-clipboard"));
  connect(importButton, &QAbstractButton::clicked, this,
          [this] { runRecorded([&] { return _importFromClipboard(); }); });
  importRow->addWidget(importButton);
  column->addLayout(importRow);
  column->addSpacing(int(std::lround(10 * scale)));

  // The list lives in its own host widget, so _showList can swap the spinner, the empty state and
  // the scroll area without touching the header or the import row.
  auto* listHost = new QWidget;
  listHost->setObjectName(QStringLiteral("saved-games-list"));
  _listArea = new QVBoxLayout(listHost);
  _listArea->setContentsMargins(0, 0, 0, 0);
  column->addWidget(listHost, 1);
  // Shows whatever _entries holds now: the spinner before the first load, otherwise the list as it
  // stands.
  _showList();
  UiContext::announce(_frame);
}

void SavedGamesView::_reload() {
  // A new generation invalidates any load still running, and resetting _entries shows the spinner
  // until this load ends.
  const int generation = ++_loadGeneration;
  _entries.reset();
  _showList();
  runRecorded([&] { return _load(generation); });
}

QCoro::Task<> SavedGamesView::_load(int generation) {
  QPointer<SavedGamesView> self(this);
  std::vector<SavedGameDescriptor> entries;
  bool unreadable = false;
  try {
    auto listing = GameStateStorage::listSavedGameDescriptors();
    entries = co_await listing;
  } catch (const std::exception& error) {
    // Said on the screen; the file is left as it is for whoever can mend it. The running
    // game's autosave, kept apart meanwhile, can still be opened.
    AppLog::record(AppErrorCode::savedGamesDb, error);
    unreadable = true;
    entries.clear();
    // When the store cannot be listed, the autosave kept in its fallback file is still offered, if
    // there is one.
    if (std::optional<SavedGameDescriptor> kept = AutosaveFallbackFile::read()) {
      entries.push_back(std::move(*kept));
    }
  }
  // A newer load replaced this one, or the screen is gone.
  if (!self || generation != _loadGeneration) co_return;
  // _unreadable is set before _showList runs, so the empty state and the list pick the unreadable
  // texts.
  _unreadable = unreadable;
  _entries = std::move(entries);
  // A selection whose entry is no longer listed is dropped, so no missing card stays selected.
  if (_selectedId && std::none_of(_entries->begin(), _entries->end(),
                                  [&](const auto& entry) { return entry.id == *_selectedId; })) {
    _selectedId.reset();
  }
  _showList();
  emit listShown();
}

void SavedGamesView::_showList() {
  // There is nowhere to show anything before _build has created the list area.
  if (!_listArea) return;
  const int scrolled = _scroll ? _scroll->verticalScrollBar()->value() : 0;
  clearLayout(_listArea);
  _cards.clear();
  _rows.clear();
  _builtRows = 0;
  // A pending restore belongs to the old scroll area and is dropped with it.
  _restoreScroll.reset();
  // _scroll is null while _buildEntries runs, so its first batch skips per-card announce; the
  // whole scroll area is announced once below instead.
  _scroll = nullptr;
  const bool empty = _entries && _entries->empty();
  // Edge ornaments show only in the empty state; the spinner and the list hide them.
  _frame->backdrop()->setShowEdgeOrnaments(empty);
  if (!_entries) {
    auto* spinner = new LibrarySpinner(10);
    spinner->setObjectName(QStringLiteral("saved-games-spinner"));
    _listArea->addWidget(spinner, 1, Qt::AlignCenter);
  } else if (empty) {
    QWidget* emptyState = _buildEmptyState();
    _listArea->addWidget(emptyState, 1, Qt::AlignCenter);
    UiContext::announce(emptyState);
  } else {
    _scroll = makeClearScrollArea(new ShadowRoom(_buildEntries()));
    _scroll->setObjectName(QStringLiteral("saved-games-scroll"));
    _listArea->addWidget(_scroll, 1);
    // Parts built before they joined the screen read its theme now.
    UiContext::announce(_scroll);
    // More cards as the end of the built ones comes near, whether by scrolling or by a taller
    // window; a list built again (another theme or language) goes back to where it was, with
    // the cards that stood there, once its range reaches that place.
    if (scrolled > 0) _restoreScroll = scrolled;
    QScrollBar* bar = _scroll->verticalScrollBar();
    // fill builds rows until the page reaches two viewport heights below the top offset; at offset
    // 0 in a 600-pixel viewport, rows are added until the page's size hint is 1200 tall. While a
    // restore is pending, it measures from the restore offset instead of the bar's value.
    const auto fill = [this, scroll = _scroll] {
      if (!scroll) return;
      QScrollBar* bar = scroll->verticalScrollBar();
      const int top = _restoreScroll.value_or(bar->value());
      _buildRowsTo(top + 2 * scroll->viewport()->height());
      // The saved offset is applied once the range can reach it, or once every row is built and it
      // never will; std::exchange clears it before setValue, so the valueChanged this emits runs
      // fill from the bar's own value.
      if (_restoreScroll && (bar->maximum() >= *_restoreScroll || _builtRows >= _rows.size())) {
        bar->setValue(*std::exchange(_restoreScroll, std::nullopt));
      }
    };
    connect(bar, &QScrollBar::valueChanged, this, fill);
    connect(bar, &QScrollBar::rangeChanged, this, fill);
    // A first fill runs after the current event, when the viewport has its real height.
    QTimer::singleShot(0, _scroll, fill);
  }
}

QWidget* SavedGamesView::_buildEmptyState() {
  const UiContext* ui = UiContext::of(this);
  const AppTheme& theme = ui->theme();
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("saved-games-empty"));
  auto* column = new QVBoxLayout(box);
  // Side margins are 24 pixels in the wide layout and 16 otherwise.
  const int side = useWideLayout(this) ? 24 : 16;
  column->setContentsMargins(side, 24, side, 24);
  column->setSpacing(12);
  IconSvg picture = AppIcons::savedGames(secondaryTextColor(theme));
  picture.size = 36;
  auto* icon = new IconView(picture);
  column->addWidget(icon, 0, Qt::AlignHCenter);
  auto* title = new TextBlock(_unreadable ? ui->localizations().savedGamesUnreadable()
                                          : ui->localizations().noSavedGames());
  title->setObjectName(QStringLiteral("saved-games-empty-title"));
  title->setTextFont(ui->font(18, QFont::Bold));
  title->setColor(primaryTextColor(theme));
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  // An unreadable store gets no hint about how to save games.
  if (_unreadable) return box;
  auto* hint = new TextBlock(ui->localizations().noSavedGamesHint());
  hint->setTextFont(ui->font(16));
  hint->setColor(secondaryTextColor(theme));
  hint->setAlignment(Qt::AlignCenter);
  hint->setMaximumWidth(520);
  column->addWidget(hint, 0, Qt::AlignHCenter);
  return box;
}

QWidget* SavedGamesView::_buildEntries() {
  const UiContext* ui = UiContext::of(this);
  const AppLocalizations& texts = ui->localizations();
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 20);
  column->setSpacing(0);
  // Kept so that later batches can be inserted into this column after the page is in the scroll
  // area.
  _pageColumn = column;

  // Tells the user the store could not be read while the fallback autosave, if any, is listed
  // below.
  if (_unreadable) {
    auto* note = new TextBlock(texts.savedGamesUnreadable());
    note->setObjectName(QStringLiteral("saved-games-unreadable-note"));
    note->setTextFont(ui->font(16));
    note->setColor(secondaryTextColor(ui->theme()));
    column->addWidget(note);
    column->addSpacing(15);
  }
  std::vector<int> autosaves;
  std::vector<int> library;
  // Entries are split by isAutosave, keeping their indexes into _entries, so the autosave section
  // comes first whatever the list order.
  for (std::size_t i = 0; i < _entries->size(); ++i) {
    ((*_entries)[i].isAutosave ? autosaves : library).push_back(int(i));
  }
  auto addSection = [&](const QString& heading, const QString& key,
                        const std::vector<int>& entries) {
    if (entries.empty()) return;
    // A section adds a heading row (entry -1) with a 15-pixel gap unless it is the first row, then
    // one card row per entry with a 10-pixel gap; an empty section adds nothing.
    _rows.push_back({heading, key, -1, _rows.empty() ? 0 : 15});
    for (std::size_t i = 0; i < entries.size(); ++i) {
      _rows.push_back({QString(), QString(), entries[i], 10});
    }
  };
  addSection(texts.autosaveGameTitle(), QStringLiteral("saved-games-autosave-heading"), autosaves);
  addSection(texts.savedGamesTitle(), QStringLiteral("saved-games-library-heading"), library);
  column->addWidget(new BottomPadding);
  column->addStretch(1);
  // The bottom padding and the stretch are the page's last two items, and _buildNextRows inserts
  // every row before them.
  _trailingItems = 2;
  // Enough cards for a tall window; the rest follow as they come near.
  _buildNextRows(kFirstCards);
  return page;
}

void SavedGamesView::_buildRowsTo(int bottom) {
  // Stops when there is no list, no page, or every row is already built.
  if (!_scroll || !_pageColumn || _builtRows >= _rows.size()) return;
  QWidget* page = _scroll->widget();
  if (!page) return;
  // The built cards' height as laid out, past the bottom padding that follows them.
  while (_builtRows < _rows.size() && page->sizeHint().height() < bottom) {
    _buildNextRows(kMoreCards);
    _pageColumn->activate();
  }
}

void SavedGamesView::_buildNextRows(int cards) {
  if (!_pageColumn) return;
  QVBoxLayout* column = _pageColumn;
  // The insert position starts just before the trailing items and advances with each inserted
  // spacing or widget.
  int at = column->count() - _trailingItems;
  int built = 0;
  while (_builtRows < _rows.size() && built < cards) {
    const ListRow& row = _rows[_builtRows++];
    if (row.gapBefore > 0) column->insertSpacing(at++, row.gapBefore);
    // Headings are inserted but not counted, so a batch of 24 holds 24 cards plus any headings it
    // passes.
    if (row.entry < 0) {
      auto* label = new SectionLabel(row.heading);
      label->setObjectName(row.headingKey);
      column->insertWidget(at++, label);
      // Once the page is in a scroll area, each new part is announced so it picks up the current
      // theme.
      if (_scroll) UiContext::announce(label);
      continue;
    }
    // A card row's index points into _entries, which stays in step with _rows because every load
    // rebuilds both through _showList.
    SavedGameCard* card = _buildCard((*_entries)[std::size_t(row.entry)]);
    column->insertWidget(at++, card);
    // Cards built after the page joined the screen read its theme now.
    if (_scroll) UiContext::announce(card);
    ++built;
  }
}

QString SavedGamesView::_titleOf(const SavedGameDescriptor& entry) const {
  const AppLocalizations& texts = UiContext::of(this)->localizations();
  if (entry.isAutosave) return texts.autosaveGameTitle();
  // A name of only whitespace falls through to the later rules.
  if (entry.customName && !entry.customName->trimmed().isEmpty()) return *entry.customName;
  // An unreadable row's time may be what could not be read.
  if (entry.unreadable && entry.savedAtMs == 0) return texts.savedGameUnreadableTitle();
  // Otherwise the title is the save date in the current language.
  return LocaleDateFormat(texts.languageCode())
      .date(QDateTime::fromMSecsSinceEpoch(entry.savedAtMs));
}

SavedGameCard* SavedGamesView::_buildCard(const SavedGameDescriptor& entry) {
  const UiContext* ui = UiContext::of(this);
  const AppLocalizations& texts = ui->localizations();
  const LocaleDateFormat dates(texts.languageCode());
  SavedGameCardTexts cardTexts;
  cardTexts.title = _titleOf(entry);
  if (entry.unreadable) {
    // Listed so that it can be deleted; there is no game to describe.
    cardTexts.moveLine = texts.shareGameUnavailable();
    // A zero time is left out, since it may be the part that could not be read.
    if (entry.savedAtMs != 0) {
      cardTexts.savedAt = dates.dateTime(QDateTime::fromMSecsSinceEpoch(entry.savedAtMs));
    }
  } else {
    cardTexts.moveLine =
        texts.savedGameMoveLine(modeLabel(texts, entry.playerCount()), entry.moveCount());
    cardTexts.finished = entry.isFinished();
    cardTexts.status =
        cardTexts.finished ? texts.savedGameFinished() : texts.savedGameInProgress();
    cardTexts.savedAt = dates.dateTime(QDateTime::fromMSecsSinceEpoch(entry.savedAtMs));
  }

  // Each action selects the card first, then acts on the entry as it was listed.
  QPointer<SavedGamesView> self(this);
  // action wraps a handler in a callback that captures a QPointer and a copy of the entry, selects
  // that entry's card, then calls the handler with the view and the entry.
  auto action = [self, entry](auto run) {
    return [self, entry, run] {
      if (!self) return;
      self->_select(entry.id);
      run(self.data(), entry);
    };
  };
  QList<QWidget*> actions;
  auto* share = new CardActionButton(action([](SavedGamesView* view, const SavedGameDescriptor& e) {
                                       runRecorded([&] { return view->_share(e); });
                                     }),
                                     AppIcons::styledShareGame(18, 34));
  share->setObjectName(QStringLiteral("saved-game-share-%1").arg(entry.id));
  share->setToolTip(texts.shareGameTitle());
  actions.append(share);
  // Autosaves cannot be renamed, so their card offers only share and delete.
  if (!entry.isAutosave) {
    auto* rename =
        new CardActionButton(action([](SavedGamesView* view, const SavedGameDescriptor& e) {
                               runRecorded([&] { return view->_rename(e); });
                             }),
                             AppIcons::styledSavedGameEdit());
    rename->setObjectName(QStringLiteral("saved-game-rename-%1").arg(entry.id));
    rename->setToolTip(texts.renameSavedGameTitle());
    actions.append(rename);
  }
  auto* remove =
      new CardActionButton(action([](SavedGamesView* view, const SavedGameDescriptor& e) {
                             runRecorded([&] { return view->_delete(e); });
                           }),
                           AppIcons::styledSavedGameDelete());
  remove->setObjectName(QStringLiteral("saved-game-delete-%1").arg(entry.id));
  remove->setToolTip(texts.delete_());
  actions.append(remove);

  auto* card = new SavedGameCard(
      *ui, cardTexts, _selectedId == entry.id,
      [self, entry] {
        if (self) self->_tapCard(entry);
      },
      actions, QStringLiteral("saved-game-card-%1").arg(entry.id));
  card->setObjectName(QStringLiteral("saved-game-%1").arg(entry.id));
  // Cards are keyed by entry id, so _select reaches them without rebuilding.
  _cards.insert(entry.id, card);
  return card;
}

void SavedGamesView::_select(std::optional<QString> id) {
  // An unchanged id returns at once; otherwise each live card is selected exactly when its key
  // equals the new id.
  if (id == _selectedId) return;
  _selectedId = std::move(id);
  for (auto it = _cards.cbegin(); it != _cards.cend(); ++it) {
    if (it.value()) it.value()->setCardSelected(_selectedId == it.key());
  }
}

void SavedGamesView::_tapCard(const SavedGameDescriptor& entry) {
  // A tap on the already selected card opens its game; a tap on any other card only selects it.
  if (_selectedId == entry.id) {
    runRecorded([&] { return _open(entry); });
  } else {
    _select(entry.id);
  }
}

// The entry is taken by value, so it stays valid across awaits even if the list is rebuilt
// meanwhile.
QCoro::Task<> SavedGamesView::_open(SavedGameDescriptor entry) {
  QPointer<SavedGamesView> self(this);
  Navigator* navigator = Navigator::of(this);
  if (!navigator) co_return;
  // The autosave opens through resumeSavedGame rather than by passing its state.
  if (entry.isAutosave) {
    ChessViewArgs args;
    args.resumeSavedGame = true;
    auto pushing = navigator->push(makeGamePage(_appModel, args));
    co_await pushing;
    if (!self) co_return;
    // Once the push task finishes, the selection is cleared and the list read again, so it shows
    // the saves as they are now.
    _select(std::nullopt);
    _reload();
    co_return;
  }
  if (!entry.state) {
    // Nothing to restore: the row's text is not a game.
    auto alerting =
        _alert(_titleOf(entry), UiContext::of(this)->localizations().shareGameUnavailable());
    co_await alerting;
    co_return;
  }
  // The stored state is copied and tagged with the save's id and its name, null when it has none;
  // the entry itself is left unchanged.
  StateMap state = *entry.state;
  state[kLibrarySaveId] = entry.id.toStdString();
  state[kLibrarySaveName] =
      entry.customName ? StateMap(entry.customName->toStdString()) : StateMap(nullptr);
  auto pushing = _pushGame(std::move(state));
  co_await pushing;
}

QCoro::Task<> SavedGamesView::_pushGame(StateMap state) {
  QPointer<SavedGamesView> self(this);
  Navigator* navigator = Navigator::of(this);
  if (!navigator) co_return;
  ChessViewArgs args;
  args.savedState = std::move(state);
  auto pushing = navigator->push(makeGamePage(_appModel, std::move(args)));
  co_await pushing;
  if (!self) co_return;
  _select(std::nullopt);
  _reload();
}

QCoro::Task<> SavedGamesView::_rename(SavedGameDescriptor entry) {
  if (entry.isAutosave) co_return;
  QPointer<SavedGamesView> self(this);
  // The dialog starts from the custom name, or from the shown title when there is none.
  const QString initial = entry.customName.value_or(_titleOf(entry));
  auto asking = showRenameSavedGameDialog(this, initial);
  const std::optional<QString> name = co_await asking;
  if (!name || !self) co_return;
  bool failed = false;
  try {
    auto renaming = GameStateStorage::renameSavedDescriptor(entry, *name);
    co_await renaming;
  } catch (const std::exception& error) {
    AppLog::record(AppErrorCode::savedGamesDb, error);
    failed = true;
  }
  if (!self) co_return;
  // The list shows the name that is really stored.
  _reload();
  // A failed rename still reloads the list first, then tells the user with an alert.
  if (failed) {
    const AppLocalizations texts = UiContext::of(this)->localizations();
    auto alerting = _alert(texts.renameSavedGameTitle(), texts.savedGameRenameFailed());
    co_await alerting;
  }
}

QCoro::Task<> SavedGamesView::_delete(SavedGameDescriptor entry) {
  QPointer<SavedGamesView> self(this);
  const AppLocalizations texts = UiContext::of(this)->localizations();
  auto asking = showCustomAlertDialog<bool>(
      this, texts.deleteSavedGameTitle(), texts.deleteSavedGameConfirm(),
      {CustomAlertDialogAction<bool>{texts.delete_(), true, QColor::fromRgba(kDestructiveColor)},
       CustomAlertDialogAction<bool>{texts.cancel(), false, std::nullopt}});
  const std::optional<bool> confirmed = co_await asking;
  if (!confirmed.value_or(false) || !self) co_return;
  bool failed = false;
  try {
    auto deleting = GameStateStorage::deleteSavedDescriptor(entry);
    co_await deleting;
  } catch (const std::exception& error) {
    AppLog::record(AppErrorCode::savedGamesDb, error);
    failed = true;
  }
  if (!self) co_return;
  // The selection is kept after a failed delete, because the entry is still listed.
  if (_selectedId == entry.id && !failed) _select(std::nullopt);
  // The list reloads whether or not the delete succeeded.
  _reload();
  if (failed) {
    auto alerting = _alert(texts.deleteSavedGameTitle(), texts.savedGameDeleteFailed());
    co_await alerting;
  }
}

QCoro::Task<> SavedGamesView::_share(SavedGameDescriptor entry) {
  QPointer<SavedGamesView> self(this);
  const AppLocalizations texts = UiContext::of(this)->localizations();
  QString snapshot;
  // Without a state, or when building the snapshot throws, the snapshot stays empty and the user
  // gets the unavailable alert.
  if (entry.state) {
    try {
      snapshot = buildSavedGameSnapshot(*entry.state);
    } catch (const std::exception& error) {
      // A header value of the wrong type: the game cannot be shared, as with unreadable moves.
      AppLog::record(AppErrorCode::savedGameExport, error);
      snapshot.clear();
    }
  }
  if (snapshot.isEmpty()) {
    auto alerting = _alert(texts.shareGameTitle(), texts.shareGameUnavailable());
    co_await alerting;
    co_return;
  }
  // The snapshot goes to the system clipboard, and a status overlay confirms it if the view still
  // exists.
  QGuiApplication::clipboard()->setText(snapshot);
  // The desktop has no haptic feedback to give.
  if (self) showStatusOverlay(self, texts.analysisSnapshotCopied());
}

QCoro::Task<> SavedGamesView::_importFromClipboard() {
  QPointer<SavedGamesView> self(this);
  const AppLocalizations texts = UiContext::of(this)->localizations();
  // Whitespace at both ends is removed first, so a clipboard holding only blanks counts as empty.
  const QString text = QGuiApplication::clipboard()->text().trimmed();
  if (text.isEmpty()) {
    auto alerting = _alert(texts.importGameTitle(), texts.importGameInvalid());
    co_await alerting;
    co_return;
  }
  // Text longer than kMaxPastedTextLength is refused before any parsing.
  if (text.size() > kMaxPastedTextLength) {
    auto alerting = _alert(texts.importGameTitle(), texts.importTextTooLong());
    co_await alerting;
    co_return;
  }
  const std::string utf8 = text.toStdString();
  MoveListImportResult result;
  // Text that does not look like a shared game is treated as having no moves; importMoveList gets
  // kMaxImportedPlies as its ply limit.
  if (looksLikeSharedGame(utf8)) {
    result = importMoveList(utf8, kMaxImportedPlies);
  } else {
    result.issue = MoveListImportIssue::noMoves;
  }
  if (result.issue) {
    // A noMoves issue gets the generic invalid-game message; any other issue gets a specific
    // message from moveListImportIssueMessage.
    const QString message = *result.issue == MoveListImportIssue::noMoves
                                ? texts.importGameInvalid()
                                : moveListImportIssueMessage(texts, result);
    auto alerting = _alert(texts.importGameTitle(), message);
    co_await alerting;
    co_return;
  }

  // The preview joins the mode and move count, the custom-setup label when there is a setup, and
  // finished or in progress, with " · " between them.
  QStringList preview{
      texts.savedGameMoveLine(modeLabel(texts, result.playerCount), int(result.moves.size()))};
  if (result.setup) preview.append(texts.customSetup());
  preview.append(result.hasResult ? texts.savedGameFinished() : texts.savedGameInProgress());
  auto asking = showImportPreviewDialog(this, preview.join(QStringLiteral(" · ")));
  const std::optional<bool> open = co_await asking;
  // Only a dismissed dialog stops here; false still imports the game without opening it, as the
  // check after the import shows.
  if (!open || !self) co_return;

  ImportedGameInputs inputs;
  // AI difficulty, player count and time limit fall back to the app's current settings when the
  // text lacks them; both sides always come from the app model.
  inputs.aiDifficulty = result.aiDifficulty.value_or(int(_appModel.engineState().aiDifficulty));
  inputs.moves = result.moves;
  inputs.playerCount = result.playerCount.value_or(int(_appModel.playerCount()));
  inputs.playerSide = _appModel.playerSide();
  inputs.selectedSide = _appModel.selectedSide();
  inputs.setup = result.setup;
  inputs.timeLimit = result.timeLimit.value_or(_appModel.timeLimit());
  inputs.viewMoveIndex = result.viewingMove;
  inputs.player1TimeLeftMs = result.player1TimeLeftMs;
  inputs.player2TimeLeftMs = result.player2TimeLeftMs;
  inputs.finished = result.hasResult;
  inputs.stalemate = result.isDrawResult;
  inputs.endReason = result.endReason;
  inputs.winner = result.winner;
  StateMap state = GameStateStorage::buildImportedGameState(inputs);

  QString id;
  std::optional<QString> failure;
  try {
    auto importing = GameStateStorage::importSharedGameToLibrary(state);
    id = co_await importing;
  } catch (const GameImportException& error) {
    AppLog::record(AppErrorCode::savedGamesDb, error);
    failure = texts.importGameInvalid();
  } catch (const StateMapFormatError& error) {
    AppLog::record(AppErrorCode::savedGamesDb, error);
    failure = texts.importGameInvalid();
  } catch (const std::exception& error) {
    // The game was read; it is the store that did not take it.
    AppLog::record(AppErrorCode::savedGamesDb, error);
    failure = texts.importGameSaveFailed();
  }
  if (!self) co_return;
  if (failure) {
    // Nothing was stored; say so rather than leave the user looking for the game.
    auto alerting = _alert(texts.importGameTitle(), *failure);
    co_await alerting;
    co_return;
  }
  // An empty id ends the import silently, without a reload or a push.
  if (id.isEmpty()) co_return;
  _reload();
  if (!*open) co_return;
  // The game opens as the stored library save, with its new id and without the kImportedGame key.
  state[kLibrarySaveId] = id.toStdString();
  state.erase(kImportedGame);
  auto pushing = _pushGame(std::move(state));
  co_await pushing;
}

// Shows a one-button alert and resumes the caller once the dialog's task finishes.
QCoro::Task<> SavedGamesView::_alert(QString title, QString message) {
  const AppLocalizations texts = UiContext::of(this)->localizations();
  auto alerting =
      showCustomAlertDialog<bool>(this, std::move(title), std::move(message),
                                  {CustomAlertDialogAction<bool>{texts.ok(), true, std::nullopt}});
  co_await alerting;
}

}  // namespace zorvathan
