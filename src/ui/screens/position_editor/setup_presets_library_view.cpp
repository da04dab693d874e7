/*
 * A screen listing the setup presets saved for one side, with a board preview of the selected
 * preset. The constructor builds the frame and header through `_build`, then `_reload` starts
 * `_load`, which lists presets from SetupPresetStorage and stores them in `_presets`.
 * `_showContent` redraws the content area from `_presets`, `_selectedId` and the wide flag: a
 * spinner, an empty message, or the cards with a preview. The first tap on a card selects it and
 * applies its setup to the private `_preview` model. A second tap applies it to the editor's model
 * and pops the screen with true. Rename and delete ask through dialogs, write to GameStateStorage,
 * reload the list, and only then report a failure.
 */
#include "ui/screens/position_editor/setup_presets_library_view.h"

#include <QDateTime>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/editor/position_editor_model.h"
#include "core/game/app_model.h"
#include "core/persistence/game_state_storage.h"
#include "core/persistence/setup_preset_storage.h"
#include "core/platform/app_log.h"
#include "core/platform/recorded_task.h"
#include "l10n/app_localizations.h"
#include "rules/custom_setup_validator.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/backgrounds.h"
#include "ui/kit/custom_dialog.h"
#include "ui/kit/layout_helpers.h"
#include "ui/kit/library_screen_frame.h"
#include "ui/kit/locale_date_format.h"
#include "ui/kit/rounded_button.h"
#include "ui/kit/saved_game_card.h"
#include "ui/kit/saved_game_dialogs.h"
#include "ui/kit/screen_header.h"
#include "ui/kit/selectable_card.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/text_block.h"
#include "ui/screens/position_editor/editor_actions.h"
#include "ui/screens/position_editor/editor_board.h"
#include "ui/screens/position_editor/editor_panels.h"
#include "ui/shell/after_frame.h"
#include "ui/shell/navigator.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

// A missing name, or one that is only whitespace, falls back to the localized default preset name;
// a name like "  Opening  " is shown as "Opening".
QString presetName(const AppLocalizations& texts, const SavedGameDescriptor& preset) {
  const QString trimmed = preset.customName.value_or(QString()).trimmed();
  return trimmed.isEmpty() ? texts.setupPresetDefaultName() : trimmed;
}

// Reads the "setupScope" string from the preset's state. "player1" gives White and "player2" gives
// Black. Anything else gives the full-board label: no state, no key, a non-string value or another
// string.
QString scopeLabel(const AppLocalizations& texts, const SavedGameDescriptor& preset) {
  if (preset.state) {
    const auto found = preset.state->find("setupScope");
    if (found != preset.state->end() && found->is_string()) {
      if (*found == "player1") return texts.white();
      if (*found == "player2") return texts.black();
    }
  }
  return texts.setupPresetScopeFull();
}

// Uses the same key and values as `scopeLabel`, returned as a Player. Nullopt marks a whole-board
// preset and is passed on as such to `applyCustomSetup`.
std::optional<Player> scopeOf(const SavedGameDescriptor& preset) {
  if (!preset.state) return std::nullopt;
  const auto found = preset.state->find("setupScope");
  if (found == preset.state->end() || !found->is_string()) return std::nullopt;
  if (*found == "player1") return Player::player1;
  if (*found == "player2") return Player::player2;
  return std::nullopt;
}

// The preset's army on a model: one side's half, or the whole board for a preset of neither.
void applyPresetToModel(PositionEditorModel& model, const SavedGameDescriptor& preset) {
  // Without state the model is left untouched.
  if (!preset.state) return;
  std::optional<CustomGameSetup> setup;
  // A parse error is logged and leaves the model unchanged, the same as a setup that parses to
  // nothing.
  try {
    setup = GameStateStorage::parseCustomSetup(*preset.state);
  } catch (const std::exception& error) {
    AppLog::record(AppErrorCode::savedGamesJson, error);
  }
  if (!setup) return;
  model.applyCustomSetup(*setup, scopeOf(preset));
}

// "White 39/39 · Black 0/39 · 14 pieces", for the one-column list where no preview stands beside.
QString armySummary(const AppLocalizations& texts, const SavedGameDescriptor& preset) {
  // Returns an empty string for a missing state, a parse error or no setup, so the card simply has
  // no summary line.
  if (!preset.state) return {};
  std::optional<CustomGameSetup> setup;
  try {
    setup = GameStateStorage::parseCustomSetup(*preset.state);
  } catch (const std::exception&) {
    return {};
  }
  if (!setup) return {};
  int white = 0;
  int black = 0;
  // Each piece adds its army weight to White if it belongs to player1; every other piece counts
  // toward Black.
  for (const ChessPiecePtr& piece : setup->pieces) {
    (piece->player == Player::player1 ? white : black) += pieceTypeArmyWeight(piece->type);
  }
  // Both fractions reuse placeholder %3, so White and Black are measured against the same budget.
  const int budget = CustomSetupValidator::armyBudget;
  return QStringLiteral("%1 %2/%3 · %4 %5/%3 · %6")
      .arg(texts.white())
      .arg(white)
      .arg(budget)
      .arg(texts.black())
      .arg(black)
      .arg(texts.setupPresetPieceCount(int(setup->pieces.size())));
}

}  // namespace

// `_preview` is a child of this view and is destroyed with it. The frame gets 15 in the wide
// arrangement and 20 otherwise. `_build` must run before `_reload`, because `_showContent` does
// nothing until `_build` has created `_contentArea`.
SetupPresetsLibraryView::SetupPresetsLibraryView(AppModel& appModel,
                                                 PositionEditorModel& editorModel, Player side,
                                                 QWidget* parent)
    : QWidget(parent),
      _appModel(appModel),
      _editorModel(&editorModel),
      _side(side),
      _preview(new PositionEditorModel(false, Player::player2, Player::player1, this)),
      _frame(new LibraryScreenFrame(useWideLayout(this) ? 15 : 20, this)) {
  setObjectName(QStringLiteral("setupPresetsLibraryView"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_frame);
  // A tap on the background outside the cards drops the selection.
  _frame->setOnBackgroundTap([this] { clearSelection(); });
  _build();
  _reload();
}

SetupPresetsLibraryView::~SetupPresetsLibraryView() = default;

void SetupPresetsLibraryView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The view is rebuilt only when the arrangement flips between wide and one column, and the
  // rebuild waits until after the current frame.
  const bool wide = editorUsesWideArrangement(this, width());
  if (wide == _wide) return;
  _wide = wide;
  // The header loses its docs and settings actions in the one-column arrangement.
  runAfterFrame(this, [this] { _build(); });
}

bool SetupPresetsLibraryView::event(QEvent* event) {
  // On a UI context change the whole screen is rebuilt on the next event-loop turn through a
  // zero-delay timer. The list and the selection survive because they live in members, not in
  // widgets.
  if (event->type() == UiContext::changeEventType()) {
    QTimer::singleShot(0, this, [this] { _build(); });
  }
  return QWidget::event(event);
}

void SetupPresetsLibraryView::_build() {
  QVBoxLayout* column = _frame->column();
  // `_build` discards the old header and content host and creates a new `_contentArea`, which
  // `_showContent` then fills from the current state.
  clearLayout(column);
  const UiContext& ui = *UiContext::of(this);
  column->addWidget(
      ScreenHeader::forPage(this, ui.localizations().setupPresetsLibraryTitle(), _wide));
  // The gap scales with the text scale; at a scale of 1.2 it is 18.
  column->addSpacing(int(std::lround(15 * ui.textScale())));
  auto* host = new QWidget;
  host->setObjectName(QStringLiteral("setup-presets-content"));
  _contentArea = new QVBoxLayout(host);
  _contentArea->setContentsMargins(0, 0, 0, 0);
  column->addWidget(host, 1);
  _showContent();
}

void SetupPresetsLibraryView::_reload() {
  // Each reload takes a new generation, so any earlier `_load` still waiting finds a mismatch and
  // drops its result. Resetting `_presets` shows the spinner meanwhile.
  const int generation = ++_loadGeneration;
  _presets.reset();
  _showContent();
  runRecorded([&] { return _load(generation); });
}

QCoro::Task<> SetupPresetsLibraryView::_load(int generation) {
  // Guards against the view being destroyed while the listing is awaited.
  QPointer<SetupPresetsLibraryView> self(this);
  SetupPresetListing listing;
  bool unreadable = false;
  try {
    QCoro::Task<SetupPresetListing> listed = SetupPresetStorage::listPresets(_side);
    listing = co_await std::move(listed);
  } catch (const std::exception& error) {
    // Said on the screen; the file is left as it is.
    AppLog::record(AppErrorCode::savedGamesDb, error);
    unreadable = true;
  }
  // Nothing is applied if the view has gone or a newer reload has started.
  if (!self || generation != _loadGeneration) co_return;
  _unreadable = unreadable;
  // `_leftOut` is the count of presets the listing skipped because their setup could not be read.
  _leftOut = listing.unreadable;
  _presets = std::move(listing.presets);
  // The selection is kept only if its id is still listed, and the preview is reapplied from the
  // reloaded descriptor.
  if (_selectedId && !_find(*_selectedId)) _selectedId.reset();
  if (_selectedId) applyPresetToModel(*_preview, *_find(*_selectedId));
  _showContent();
  // Emitted after every load that was not superseded, including a failed one.
  emit listShown();
}

// Linear search by id. Returns null while loading or when no preset matches. The pointer stays
// valid only until `_presets` is next reset or reassigned.
const SavedGameDescriptor* SetupPresetsLibraryView::_find(const QString& id) const {
  if (!_presets) return nullptr;
  const auto found = std::ranges::find_if(
      *_presets, [&](const SavedGameDescriptor& preset) { return preset.id == id; });
  return found == _presets->end() ? nullptr : &*found;
}

void SetupPresetsLibraryView::_showContent() {
  if (!_contentArea) return;
  clearLayout(_contentArea);
  const UiContext& ui = *UiContext::of(this);
  // "Empty" means loaded with zero presets. A list still loading is null and shows the spinner
  // instead.
  const bool empty = _presets && _presets->empty();
  _frame->backdrop()->setShowEdgeOrnaments(empty);
  if (!_presets) {
    _contentArea->addWidget(new LibrarySpinner(10), 1, Qt::AlignCenter);
    return;
  }
  if (empty) {
    // Message priority: a failed read first, then presets that were all left out, then simply none
    // saved.
    auto* text = new TextBlock(_unreadable  ? ui.localizations().setupPresetsUnreadable()
                               : _leftOut > 0 ? ui.localizations().setupPresetsLeftOut()
                                              : ui.localizations().noSetupPresets());
    text->setObjectName(QStringLiteral("setup-presets-empty"));
    text->setTextFont(ui.font(16));
    text->setColor(secondaryTextColor(ui.theme()));
    text->setAlignment(Qt::AlignCenter);
    text->setContentsMargins(24, 24, 24, 24);
    _contentArea->addWidget(text, 1, Qt::AlignCenter);
    return;
  }
  if (!_wide) {
    // One column: the list, and below it the selected preset's board as wide as the window
    // allows.
    auto* column = new QWidget;
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    stack->addWidget(new ShadowRoom(_buildList()));
    if (_selectedId) {
      // As wide as the cards above it, which stand inside the shadow room.
      const QMargins room = ShadowRoom::kInsets;
      // The width of the column's parent, less the shadow room's side insets, is clamped to
      // 200..420. For example, 150 gives 200 and 600 gives 420.
      const int available = _frame->column()->parentWidget()->width() - room.left() - room.right();
      const int side = std::clamp(available, 200, 420);
      QWidget* preview = _buildPreview(side);
      preview->setFixedWidth(side);
      stack->addWidget(preview, 0, Qt::AlignHCenter);
    }
    stack->addStretch(1);
    QScrollArea* scroll = makeClearScrollArea(column);
    _contentArea->addWidget(scroll, 1);
    UiContext::announce(scroll);
    return;
  }
  // Wide: the list and the preview sit side by side with a gap of 24. The preview board is fixed
  // at 420 and its pane is at least 440 high.
  QScrollArea* list = makeClearScrollArea(new ShadowRoom(_buildList()));
  QScrollArea* preview = makeClearScrollArea(_buildPreview(420));
  preview->setMinimumHeight(440);
  auto* split = new WideSplitLayout(list, preview, 24);
  _contentArea->addWidget(split, 1);
  UiContext::announce(split);
}

// Dereferences `_presets`, so it is called only after `_showContent` has checked that the list is
// loaded.
QWidget* SetupPresetsLibraryView::_buildList() {
  const UiContext& ui = *UiContext::of(this);
  const AppLocalizations& texts = ui.localizations();
  const LocaleDateFormat dates(texts.languageCode(), LocaleDateFormat::Clock::twentyFourHour);
  auto* list = new QWidget;
  list->setObjectName(QStringLiteral("setup-presets-list"));
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 0, 0, 15);
  column->setSpacing(10);
  // The note heads the list when some presets were skipped but others remain.
  if (_leftOut > 0) {
    auto* note = new TextBlock(texts.setupPresetsLeftOut());
    note->setObjectName(QStringLiteral("setup-presets-left-out"));
    note->setTextFont(ui.font(16));
    note->setColor(secondaryTextColor(ui.theme()));
    column->addWidget(note);
  }
  // Callbacks capture a QPointer and the id, never a descriptor pointer, because a reload replaces
  // `_presets`. They look the preset up again when tapped.
  QPointer<SetupPresetsLibraryView> self(this);
  for (const SavedGameDescriptor& preset : *_presets) {
    SavedGameCardTexts cardTexts;
    cardTexts.title = presetName(texts, preset);
    cardTexts.moveLine = scopeLabel(texts, preset) + QStringLiteral(" · ") +
                         dates.dateTime(QDateTime::fromMSecsSinceEpoch(preset.savedAtMs));
    // The summary takes the card's wrapping line: one unbroken line would widen the card past
    // a narrow window.
    if (!_wide) cardTexts.savedAt = armySummary(texts, preset);
    const QString id = preset.id;
    auto* rename = new CardActionButton(
        [self, id] {
          // A tile action first selects its preset, so the preview shows the preset being renamed
          // or deleted.
          if (!self || !self->_find(id)) return;
          self->_select(id);
          // `_rename` takes the descriptor by value, so the coroutine keeps its own copy after a
          // reload replaces `_presets`.
          runRecorded([&] { return self->_rename(*self->_find(id)); });
        },
        AppIcons::styledSavedGameEdit());
    rename->setObjectName(QStringLiteral("setup-preset-rename-%1").arg(id));
    rename->setToolTip(texts.renameSetupPresetTitle());
    auto* remove = new CardActionButton(
        [self, id] {
          if (!self || !self->_find(id)) return;
          self->_select(id);
          runRecorded([&] { return self->_delete(*self->_find(id)); });
        },
        AppIcons::styledSavedGameDelete());
    remove->setObjectName(QStringLiteral("setup-preset-delete-%1").arg(id));
    remove->setToolTip(texts.delete_());
    // The card is drawn selected when its id equals `_selectedId`.
    auto* card = new SavedGameCard(
        ui, cardTexts, _selectedId == id,
        [self, id] {
          if (self) self->tapPreset(id);
        },
        {rename, remove}, QStringLiteral("setup-preset-%1").arg(id));
    card->setObjectName(QStringLiteral("setup-preset-card-%1").arg(id));
    column->addWidget(card);
  }
  column->addStretch(1);
  return list;
}

QWidget* SetupPresetsLibraryView::_buildPreview(int boardSide) {
  const UiContext& ui = *UiContext::of(this);
  auto* pane = new QWidget;
  pane->setObjectName(QStringLiteral("setup-presets-preview"));
  auto* column = new QVBoxLayout(pane);
  column->setContentsMargins(0, 0, 0, 0);
  const SavedGameDescriptor* selected = _selectedId ? _find(*_selectedId) : nullptr;
  // With nothing selected, the pane shows only the library title as a placeholder.
  if (!selected) {
    auto* title = new TextBlock(ui.localizations().setupPresetsLibraryTitle());
    title->setTextFont(ui.font(16));
    title->setColor(secondaryTextColor(ui.theme()));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title, 0, Qt::AlignTop);
    column->addStretch(1);
    return pane;
  }
  auto* board =
      new EditorBoard(*_preview, boardSide, true, scopeOf(*selected) == Player::player2, false);
  board->setObjectName(QStringLiteral("setup-preset-preview-board"));
  board->setFixedHeight(boardSide);
  column->addWidget(board);
  column->addStretch(1);
  return pane;
}

// Does nothing for the already-selected id or an unknown one. Otherwise it updates the preview
// model at once and redraws the content after the current frame rather than inside the tap.
void SetupPresetsLibraryView::_select(const QString& id) {
  if (_selectedId == id) return;
  const SavedGameDescriptor* preset = _find(id);
  if (!preset) return;
  _selectedId = id;
  applyPresetToModel(*_preview, *preset);
  runAfterFrame(this, [this] { _showContent(); });
}

// Does nothing when no preset is selected; otherwise the content is redrawn after the frame.
void SetupPresetsLibraryView::clearSelection() {
  if (!_selectedId) return;
  _selectedId.reset();
  runAfterFrame(this, [this] { _showContent(); });
}

void SetupPresetsLibraryView::tapPreset(const QString& id) {
  const SavedGameDescriptor* preset = _find(id);
  if (!preset) return;
  // The first tap on a preset only selects it; a tap on the already-selected preset loads it.
  if (_selectedId != id) {
    _select(id);
    return;
  }
  runRecorded([&] { return _loadSelected(*preset); });
}

// Stops if the editor's model has been destroyed. The banner and the pop with true, which makes
// `openSetupPresetsLibrary` return true, happen only while the view is still shown.
QCoro::Task<> SetupPresetsLibraryView::_loadSelected(SavedGameDescriptor descriptor) {
  if (!_editorModel) co_return;
  SetupPresetStorage::applyToEditor(*_editorModel, descriptor, _side);
  if (!stillShown(this)) co_return;
  showSetupPresetStatusBanner(this, UiContext::of(this)->localizations().setupPresetLoaded());
  if (Navigator* navigator = Navigator::of(this)) navigator->pop(QVariant(true));
}

QCoro::Task<> SetupPresetsLibraryView::_rename(SavedGameDescriptor descriptor) {
  QPointer<SetupPresetsLibraryView> self(this);
  // The localizations are copied so the texts outlive the awaits that follow.
  const AppLocalizations texts = UiContext::of(this)->localizations();
  QCoro::Task<std::optional<QString>> asking = showNameDialog(
      this,
      NameDialogTexts{texts.renameSetupPresetTitle(), texts.setupPresetNamePlaceholder(),
                      texts.ok(), texts.cancel()},
      presetName(texts, descriptor));
  const std::optional<QString> typed = co_await std::move(asking);
  // A cancelled dialog (nullopt) or a destroyed view stores nothing.
  if (!typed || !self) co_return;
  bool failed = false;
  try {
    QCoro::Task<> renaming = GameStateStorage::renameSavedDescriptor(
        descriptor, SetupPresetStorage::nameToStore(*typed, texts.setupPresetDefaultName()));
    co_await std::move(renaming);
  } catch (const std::exception& error) {
    AppLog::record(AppErrorCode::savedGamesDb, error);
    failed = true;
  }
  // The list reloads whether or not the rename failed, so it shows what storage holds; the failure
  // alert comes afterwards.
  if (!stillShown(self)) co_return;
  _reload();
  if (failed) {
    QCoro::Task<> telling =
        _tellFailure(texts.renameSetupPresetTitle(), texts.setupPresetRenameFailed());
    co_await std::move(telling);
  }
}

// A single OK action; its result is ignored and the coroutine only waits for the dialog to close.
QCoro::Task<> SetupPresetsLibraryView::_tellFailure(QString title, QString message) {
  const AppLocalizations texts = UiContext::of(this)->localizations();
  QCoro::Task<std::optional<bool>> telling = showCustomAlertDialog<bool>(
      this, std::move(title), std::move(message),
      {CustomAlertDialogAction<bool>{texts.ok(), true, std::nullopt}});
  co_await std::move(telling);
}

QCoro::Task<> SetupPresetsLibraryView::_delete(SavedGameDescriptor descriptor) {
  QPointer<SetupPresetsLibraryView> self(this);
  const AppLocalizations texts = UiContext::of(this)->localizations();
  QCoro::Task<std::optional<bool>> asking = showCustomAlertDialog<bool>(
      this, texts.deleteSetupPresetTitle(), texts.deleteSavedGameConfirm(),
      {CustomAlertDialogAction<bool>{texts.delete_(), true, QColor::fromRgba(kDestructiveColor)},
       CustomAlertDialogAction<bool>{texts.cancel(), false, std::nullopt}});
  const std::optional<bool> confirmed = co_await std::move(asking);
  // Proceeds only on an explicit Delete: a dismissed dialog or Cancel returns.
  if (!confirmed || !*confirmed || !stillShown(self)) co_return;
  bool failed = false;
  try {
    QCoro::Task<> deleting = GameStateStorage::deleteSavedDescriptor(descriptor);
    co_await std::move(deleting);
  } catch (const std::exception& error) {
    AppLog::record(AppErrorCode::savedGamesDb, error);
    failed = true;
  }
  if (!stillShown(self)) co_return;
  // The selection is dropped only after a successful delete, so a failed one keeps its preview.
  if (_selectedId == descriptor.id && !failed) _selectedId.reset();
  _reload();
  if (failed) {
    QCoro::Task<> telling =
        _tellFailure(texts.deleteSetupPresetTitle(), texts.setupPresetDeleteFailed());
    co_await std::move(telling);
  }
}

// Returns false without a navigator. The popped value is converted to bool, so a pop without a
// value also gives false.
QCoro::Task<bool> openSetupPresetsLibrary(AppModel& appModel, QWidget* context,
                                          PositionEditorModel& editorModel, Player side) {
  Navigator* navigator = Navigator::of(context);
  if (!navigator) co_return false;
  QCoro::Task<std::optional<QVariant>> shown =
      navigator->push(std::make_unique<SetupPresetsLibraryView>(appModel, editorModel, side));
  const std::optional<QVariant> result = co_await std::move(shown);
  co_return result && result->toBool();
}

}  // namespace zorvathan
