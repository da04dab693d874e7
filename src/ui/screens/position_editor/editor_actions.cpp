/*
 * Builds the position editor's button row, plus the dialogs and notices around saving and sharing
 * a position. EditorSetupActionRow turns its options into preset actions and main actions, then
 * lays them out as a single phone row (optionally with a rules toggle) or as up to two desktop
 * rows. The save dialogs ask for a name and check that the screen and models outlived the wait.
 * They then store through SetupPresetStorage, log any exception, and answer with a banner or a
 * message dialog. Validation issues become localized paragraphs, and sharing copies a snapshot of
 * the built setup to the clipboard.
 */
#include "ui/screens/position_editor/editor_actions.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>
#include <algorithm>

#include "core/game/app_model.h"
#include "core/persistence/game_state_storage.h"
#include "core/persistence/saved_game_export.h"
#include "core/persistence/setup_preset_storage.h"
#include "core/platform/app_log.h"
#include "l10n/app_localizations.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/custom_dialog.h"
#include "ui/kit/rounded_button.h"
#include "ui/kit/saved_game_dialogs.h"
#include "ui/kit/screen_header.h"
#include "ui/kit/status_overlay.h"
#include "ui/kit/style_helpers.h"
#include "ui/screens/position_editor/editor_panels.h"
#include "ui/shell/after_frame.h"
#include "ui/shell/overlay_layer.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

// Badge diameter on desktop rows: 64% of the button height, held to 26..30. The default height of
// 44 gives 28.16.
double coinSize(double height) {
  return std::clamp(0.64 * height, 26.0, 30.0);
}
// Icon size inside that badge: 41% of the height, held to 15..18. A height of 44 gives 18.04,
// which is clamped to 18.
double coinIconSize(double height) {
  return std::clamp(0.41 * height, 15.0, 18.0);
}

// The side whose presets the editor opens and saves.
Player presetSide(const PositionEditorModel& model, std::optional<Player> side) {
  // A side that was passed in wins; otherwise the palette's current player is used.
  return side.value_or(model.palettePlayer());
}

}  // namespace

EditorSetupActionRow::EditorSetupActionRow(PositionEditorModel& model,
                                           const EditorActionRowOptions& options, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("editor-action-row"));
  const UiContext& ui = *UiContext::of(parent ? parent : this);
  const AppLocalizations& texts = ui.localizations();
  // Height defaults to 50 on phones and 44 elsewhere. On phones the badge is half the height held
  // to 20..30 and the icon a third held to 13..18, so a height of 50 gives 25 and 16.5.
  const double height = options.buttonHeight.value_or(options.phone ? 50 : 44);
  const double badge = options.phone ? std::clamp(0.5 * height, 20.0, 30.0) : coinSize(height);
  const double icon = options.phone ? std::clamp(0.33 * height, 13.0, 18.0) : coinIconSize(height);
  // Read once at construction, so the erase button's dimmed look follows later palette changes
  // only when the row is built again.
  const bool eraseActive = model.selectedPaletteItem().isErase();

  // One button to make: its label, its object name, its leading badge, its callback, and whether
  // it is drawn at full strength.
  struct Action {
    QString label;
    QString key;
    StyledIconBadge* badge;
    std::function<void()> run;
    bool active;
  };
  std::vector<Action> presetActions;
  if (options.showPresetActions) {
    presetActions.push_back({texts.setupPresetOpen(), QStringLiteral("position-editor-open-preset"),
                             AppIcons::styledOpenFolder(icon, badge), options.openPreset, true});
    // When saving is not allowed, the button gets an empty callback and the dimmed colour.
    presetActions.push_back({texts.setupPresetAdd(), QStringLiteral("position-editor-save-preset"),
                             AppIcons::styledSetupPresetAdd(icon, badge),
                             options.canSavePreset ? options.savePreset : std::function<void()>(),
                             options.canSavePreset});
  }
  QString primaryLabel = options.primaryLabel;
  // On phones, a start label longer than 8 characters is replaced by the startSetup text.
  if (options.phone && options.primaryIsStart && primaryLabel.size() > 8) {
    primaryLabel = texts.startSetup();
  }
  std::vector<Action> mainActions;
  mainActions.push_back({primaryLabel, QStringLiteral("position-editor-continue"),
                         options.primaryIsStart ? AppIcons::styledEditorStart(icon, badge)
                                                : AppIcons::styledEditorContinue(icon, badge),
                         options.primary, true});
  if (options.showErase) {
    mainActions.push_back({texts.setupPresetErase(), QStringLiteral("position-editor-erase"),
                           AppIcons::styledEditorErase(icon, badge), options.erase, eraseActive});
  }

  // Inactive actions are drawn in the primary text colour at 45% opacity. The font is 16 on
  // desktop, and on phones 11 above a height of 44, else 10. Each label is held to one line.
  const auto makeButton = [&](Action& action) {
    RoundedButtonOptions look;
    look.height = height;
    look.fontSize = options.phone ? (height > 44 ? 11 : 10) : 16;
    look.fixedHeight = false;
    look.maxLines = 1;
    look.iconGap = options.phone ? 4 : 10;
    if (!action.active) look.color = withAlpha(primaryTextColor(ui.theme()), 0.45);
    auto* button = new RoundedButton(action.label, action.run, look);
    button->setObjectName(action.key);
    button->setLeading(action.badge);
    return button;
  };

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(int(options.rowGap.value_or(6)));
  // Phone order in the single row: preset actions, then the primary action, then the optional
  // rules toggle, then any further main actions. The return skips the desktop rows.
  if (options.phone) {
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    for (Action& action : presetActions) row->addWidget(makeButton(action), 1);
    row->addWidget(makeButton(mainActions.front()), 1);
    if (options.showRulesToggle) {
      // The side is captured when the row is built, so the toggle keeps acting on that side even
      // if the palette player changes later.
      const Player side = model.palettePlayer();
      QPointer<PositionEditorModel> guard(&model);
      auto* toggle = new QWidget;
      toggle->setObjectName(QStringLiteral("editor-phone-rules-toggle"));
      auto* segments = new QVBoxLayout(toggle);
      segments->setContentsMargins(0, 0, 0, 0);
      segments->setSpacing(2);
      const bool chosen = model.sidePlaysVariant(side);
      const bool forced = model.sideVariantForced(side);
      // Classic is marked when the side does not play the variant and is enabled only while the
      // variant is not forced; the variant button is always enabled. Each segment is height/2 - 1
      // tall, so two segments plus the 2 px spacing fill the button height: 50 gives 24 + 2 + 24.
      auto* classic = new EditorChoiceButton(texts.etudeRulesClassic(), !chosen, !forced,
                                             height / 2 - 1, [guard, side] {
                                               if (guard) guard->setSidePlaysVariant(side, false);
                                             });
      classic->setObjectName(QStringLiteral("editor-rules-classic"));
      auto* variant = new EditorChoiceButton(texts.etudeRulesVariant(), chosen, true,
                                             height / 2 - 1, [guard, side] {
                                               if (guard) guard->setSidePlaysVariant(side, true);
                                             });
      variant->setObjectName(QStringLiteral("editor-rules-variant"));
      segments->addWidget(classic);
      segments->addWidget(variant);
      row->addWidget(toggle);
    }
    for (std::size_t i = 1; i < mainActions.size(); ++i) {
      row->addWidget(makeButton(mainActions[i]), 1);
    }
    column->addLayout(row);
    return;
  }
  // Desktop: the preset actions get their own row above the main actions, and every button in a
  // row stretches equally.
  if (!presetActions.empty()) {
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    for (Action& action : presetActions) row->addWidget(makeButton(action), 1);
    column->addLayout(row);
  }
  auto* row = new QHBoxLayout;
  row->setSpacing(6);
  for (Action& action : mainActions) row->addWidget(makeButton(action), 1);
  column->addLayout(row);
}

// The budget shown in the message is fixed at 39. A value outside the listed enumerators gives an
// empty string.
QString validationIssueText(const AppLocalizations& texts, PositionEditorValidationIssue issue) {
  switch (issue) {
    case PositionEditorValidationIssue::armyWeightMustEqualBudget:
      return texts.armyWeightMustEqual(39);
    case PositionEditorValidationIssue::whiteRowsMustBeFilledInOrder:
      return texts.whiteRowsMustBeFilledInOrder();
    case PositionEditorValidationIssue::blackRowsMustBeFilledInOrder:
      return texts.blackRowsMustBeFilledInOrder();
    case PositionEditorValidationIssue::sideToMoveStartsInCheck:
      return texts.sideToMoveStartsInCheck();
    case PositionEditorValidationIssue::sideToMoveHasNoLegalMove:
      return texts.sideToMoveHasNoLegalMove();
    case PositionEditorValidationIssue::eachSideMustHaveOneKing:
      return texts.playFromFenErrorKings();
    case PositionEditorValidationIssue::opponentInCheck:
      return texts.playFromFenErrorOpponentInCheck();
    case PositionEditorValidationIssue::positionNeedsMoreThanKings:
      return texts.positionNeedsMoreThanKings();
    case PositionEditorValidationIssue::pawnOnPromotionRank:
      return texts.pawnOnPromotionRank();
  }
  return {};
}

// Offers a single action with no value, so the result is ignored and the task ends when the dialog
// closes.
QCoro::Task<> showEditorMessageDialog(QWidget* context, QString title, QString message) {
  const AppLocalizations& texts = UiContext::of(context)->localizations();
  QCoro::Task<std::optional<int>> showing = showCustomAlertDialog<int>(
      context, std::move(title), std::move(message),
      {CustomAlertDialogAction<int>{texts.back(), std::nullopt, std::nullopt}});
  co_await std::move(showing);
}

// One paragraph per issue, in the order given, separated by blank lines; an empty list gives an
// empty body.
QCoro::Task<> showStartValidationError(QWidget* context,
                                       std::vector<PositionEditorValidationIssue> issues) {
  const AppLocalizations& texts = UiContext::of(context)->localizations();
  QStringList paragraphs;
  for (PositionEditorValidationIssue issue : issues) {
    paragraphs.append(validationIssueText(texts, issue));
  }
  QCoro::Task<> showing = showEditorMessageDialog(context, texts.invalidCustomSetup(),
                                                  paragraphs.join(QStringLiteral("\n\n")));
  co_await std::move(showing);
}

// Stay always comes first and leave always last, with save between them only when canSave is set.
// Dismissing the dialog without a choice counts as stay. The hidden setup flow uses its own title,
// body and leave label.
QCoro::Task<PositionEditorExitChoice> showPositionEditorExitConfirmationDialog(
    QWidget* context, bool hiddenSetupFlow, bool canSave) {
  const AppLocalizations& texts = UiContext::of(context)->localizations();
  QList<CustomAlertDialogAction<int>> choices;
  using Choice = CustomAlertDialogAction<int>;
  choices.append(Choice{texts.stayEditing(), int(PositionEditorExitChoice::stay), std::nullopt});
  if (canSave) {
    choices.append(
        Choice{texts.savePositionToLibrary(), int(PositionEditorExitChoice::save), std::nullopt});
  }
  choices.append(Choice{hiddenSetupFlow ? texts.returnToMainMenu() : texts.returnToPlayMenu(),
                        int(PositionEditorExitChoice::leave), QColor::fromRgba(kDestructiveColor)});
  QCoro::Task<std::optional<int>> asking = showCustomAlertDialog<int>(
      context, hiddenSetupFlow ? texts.exitHiddenSetupTitle() : texts.exitPositionEditorTitle(),
      hiddenSetupFlow ? texts.exitHiddenSetupBody() : texts.exitPositionEditorBody(), choices);
  const std::optional<int> choice = co_await std::move(asking);
  co_return choice ? PositionEditorExitChoice(*choice) : PositionEditorExitChoice::stay;
}

QCoro::Task<> showSaveSetupPresetDialog(QWidget* context, PositionEditorModel& model,
                                        std::optional<Player> side) {
  // Nothing is shown when SetupPresetStorage says the editor's state cannot be saved for that
  // side.
  if (!SetupPresetStorage::canSaveEditor(model, side)) co_return;
  QPointer<QWidget> screen(context);
  QPointer<PositionEditorModel> guard(&model);
  // The localizations are copied, so the texts stay usable across the awaits below.
  const AppLocalizations texts = UiContext::of(context)->localizations();
  QCoro::Task<std::optional<QString>> asking = showNameDialog(
      context,
      NameDialogTexts{texts.saveSetupPresetTitle(), texts.setupPresetNamePlaceholder(),
                      texts.saveSetupPresetAction(), texts.cancel(),
                      QStringLiteral("position-editor-preset-name"),
                      QStringLiteral("position-editor-preset-save"),
                      QStringLiteral("position-editor-preset-cancel")},
      texts.setupPresetDefaultName());
  const std::optional<QString> typed = co_await std::move(asking);
  // A cancel, a closed screen or a destroyed editor model ends the task without saving.
  if (!typed || !stillShown(screen) || !guard) co_return;
  // Only std::exception is caught. The failure is logged under the saved-games database code and
  // reported after the screen check.
  bool failed = false;
  try {
    QCoro::Task<std::optional<QString>> saving = SetupPresetStorage::saveFromEditor(
        *guard, SetupPresetStorage::nameToStore(*typed, texts.setupPresetDefaultName()),
        presetSide(*guard, side));
    co_await std::move(saving);
  } catch (const std::exception& error) {
    AppLog::record(AppErrorCode::savedGamesDb, error);
    failed = true;
  }
  // When the screen closed during the save, neither the banner nor the failure dialog appears,
  // even if the save itself went through.
  if (!stillShown(screen)) co_return;
  if (!failed) {
    showSetupPresetStatusBanner(screen, texts.setupPresetSaved());
    co_return;
  }
  QCoro::Task<> telling =
      showEditorMessageDialog(screen, texts.saveSetupPresetTitle(), texts.setupPresetSaveFailed());
  co_await std::move(telling);
}

QCoro::Task<bool> showSavePositionToLibraryDialog(AppModel& appModel, QWidget* context,
                                                  PositionEditorModel& model) {
  QPointer<AppModel> app(&appModel);
  QPointer<PositionEditorModel> guard(&model);
  const AppLocalizations texts = UiContext::of(context)->localizations();
  QCoro::Task<std::optional<QString>> asking = showNameDialog(
      context,
      NameDialogTexts{texts.savePositionToLibraryTitle(), texts.savedGameNamePlaceholder(),
                      texts.saveSetupPresetAction(), texts.cancel(),
                      QStringLiteral("position-editor-save-position-name"),
                      QStringLiteral("position-editor-save-position-confirm"),
                      QStringLiteral("position-editor-save-position-cancel")},
      texts.setupPresetDefaultName());
  const std::optional<QString> typed = co_await std::move(asking);
  // Goes on only with a name and with both models still alive. The task returns true only when the
  // save completed without throwing.
  if (!typed || !app || !guard) co_return false;
  QPointer<QWidget> screen(context);
  bool failed = false;
  try {
    QCoro::Task<QString> saving = SetupPresetStorage::savePositionToLibrary(
        *app, *guard, SetupPresetStorage::nameToStore(*typed, texts.setupPresetDefaultName()));
    co_await std::move(saving);
  } catch (const std::exception& error) {
    AppLog::record(AppErrorCode::savedGamesDb, error);
    failed = true;
  }
  if (!failed) co_return true;
  // The editor stays open with the position, so saving can be tried again.
  if (stillShown(screen)) {
    QCoro::Task<> telling = showEditorMessageDialog(screen, texts.savePositionToLibraryTitle(),
                                                    texts.gameSaveFailed());
    co_await std::move(telling);
  }
  co_return false;
}

// Returns without showing anything when no overlay is found. The banner's top is 15 unless a
// visible, non-empty ScreenHeader is found under `context`; then it sits 8 px below the first such
// header, in the overlay's coordinates.
void showSetupPresetStatusBanner(QWidget* context, const QString& message) {
  OverlayLayer* overlay = OverlayLayer::of(context);
  if (!overlay) return;
  // Just below the screen's header, whose title and back chevron stay readable; the notice
  // outlives a closing screen, and the screen below has its header at the same height.
  int top = 15;
  for (ScreenHeader* header : context->findChildren<ScreenHeader*>()) {
    if (!header->isVisible() || header->size().isEmpty()) continue;  // one a rebuild let go
    // Maps the header's bottom-left corner into the overlay's parent, then subtracts the overlay's
    // own offset. A header that ends at 70, in an overlay starting at 0, gives 78.
    top = header->mapTo(overlay->parentWidget(), QPoint(0, header->height())).y() - overlay->y() +
          8;
    break;
  }
  showAppStatusOverlay(overlay, message, top);
}

// In a one-player game the user's side is the one opposite the editor's AI player; otherwise it is
// the app's chosen side. The player count, level and clock come from the AppModel and the setup
// comes from the editor. The resulting imported state is written as snapshot text, and the return
// value tells whether the clipboard was set.
bool sharePositionFromEditor(QWidget* context, AppModel& appModel,
                             const PositionEditorModel& model) {
  ImportedGameInputs inputs;
  inputs.playerCount = int(appModel.playerCount());
  inputs.playerSide =
      inputs.playerCount == 1 ? oppositePlayer(model.aiPlayer()) : appModel.playerSide();
  inputs.selectedSide = inputs.playerSide;
  inputs.aiDifficulty = int(appModel.engineState().aiDifficulty);
  inputs.timeLimit = appModel.timeLimit();
  inputs.setup = model.buildSetup();
  const QString text = buildSavedGameSnapshot(GameStateStorage::buildImportedGameState(inputs));
  // The snapshot writer has logged why; the user's clipboard keeps what it held.
  if (text.isEmpty()) return false;
  QGuiApplication::clipboard()->setText(text);
  showSetupPresetStatusBanner(context,
                              UiContext::of(context)->localizations().positionCopiedToClipboard());
  return true;
}

}  // namespace zorvathan
