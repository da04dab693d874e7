/*
 * Builds the position editor screen, and rebuilds its whole content whenever a signature of the
 * editor's structure changes. Each rebuild picks the wide arrangement (the board beside a
 * scrolling column of cards) or the narrow one (a compact header, the board, then stacked cards),
 * keeps the scroll position, and rebuilds the status banner. The primary action either moves
 * through the free-placement stages, continues from the first side's setup, starts a game, or
 * submits a hidden one-side setup and waits. Back and exit requests step back through the stages
 * or ask before leaving. The members `_model`, `_appModel` and `_submission` are shared by all
 * paths, and `_header` must be set by a build before `_placeBanner` can measure below it.
 */
#include "ui/screens/position_editor/position_editor_view.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/game/app_model.h"
#include "core/persistence/setup_preset_storage.h"
#include "core/platform/recorded_task.h"
#include "l10n/app_localizations.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/backgrounds.h"
#include "ui/kit/layout_helpers.h"
#include "ui/kit/library_panel.h"
#include "ui/kit/library_screen_frame.h"
#include "ui/kit/notification_banner.h"
#include "ui/kit/rounded_button.h"
#include "ui/kit/screen_header.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/text_block.h"
#include "ui/kit/ui_signature.h"
#include "ui/screens/position_editor/editor_actions.h"
#include "ui/screens/position_editor/editor_board.h"
#include "ui/screens/position_editor/editor_panels.h"
#include "ui/screens/position_editor/setup_presets_library_view.h"
#include "ui/shell/leave_network_matches.h"
#include "ui/shell/navigator.h"
#include "ui/shell/screen_pages.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

// Uses height-for-width where the banner supports it, so that wrapped text gets its real height at
// the width it is given; otherwise it falls back to the size hint's height.
int bannerHeight(QWidget* banner, int width) {
  return banner->hasHeightForWidth() ? banner->heightForWidth(width) : banner->sizeHint().height();
}

// Shorter than this, the wide arrangement's compact sizes.
constexpr int kShortHeight = 900;

QWidget* infoCard(QWidget* child) {
  return new LibraryPanel(child, 16);
}

// Both arrangements reuse the same object names for reset, clear and exit, so a lookup by name
// finds the control in whichever arrangement is built.
RoundedButton* wideButton(const QString& label, const QString& key, StyledIconBadge* badge,
                          std::function<void()> onPressed, double height) {
  RoundedButtonOptions look;
  look.height = height;
  look.fontSize = 16;
  auto* button = new RoundedButton(label, std::move(onPressed), look);
  button->setObjectName(key);
  button->setLeading(badge);
  return button;
}

}  // namespace

// Delegates with default-constructed options, so there is no single-side player, no submitter and
// no overrides.
PositionEditorView::PositionEditorView(AppModel& model, const QString& title,
                                       bool freePlacementMode, QWidget* parent)
    : PositionEditorView(model, title, freePlacementMode, PositionEditorOptions{}, parent) {}

PositionEditorView::PositionEditorView(AppModel& model, const QString& title,
                                       bool freePlacementMode, PositionEditorOptions options,
                                       QWidget* parent)
    : QWidget(parent),
      _appModel(&model),
      _title(title),
      _freePlacementMode(freePlacementMode),
      _options(std::move(options)),
      _backdrop(new BackgroundGlows(false, this)) {
  setObjectName(QStringLiteral("positionEditorView"));
  // An override wins; otherwise the palette starts on the selected side, and any side other than
  // player2 counts as player1. The engine plays the side opposite the selected one, so a selected
  // player2 gives palette player2 and engine player1.
  const Player selected = model.selectedSide();
  const Player firstSide = _options.initialPalettePlayerOverride.value_or(
      selected == Player::player2 ? Player::player2 : Player::player1);
  const Player aiSide = selected == Player::player2 ? Player::player1 : Player::player2;
  _model = new PositionEditorModel(freePlacementMode, aiSide, firstSide, this);
  // Model changes only schedule a rebuild; the signature check then decides whether the content
  // really needs rebuilding.
  connect(_model, &PositionEditorModel::changed, this, &PositionEditorView::_scheduleRebuild);
  // The same condition as `isHiddenSetupFlow`, so in that flow `_submission` is never null.
  // Outside it, `_submission` stays null, and the submitting and waiting queries return false.
  if (_options.singleSidePlayer && _options.submitter) {
    _submission = new HiddenSetupSubmission(*_options.submitter, this);
    connect(_submission, &HiddenSetupSubmission::stateChanged, this,
            &PositionEditorView::_scheduleRebuild);
    connect(_submission, &HiddenSetupSubmission::refusedWhileWaiting, this,
            [this](const QString& reason) {
              // A refusal that arrives while the view is waiting is shown as a dialog, titled the
              // same way as a refusal of a direct submission.
              runRecorded([&] {
                return showEditorMessageDialog(
                    this, UiContext::of(this)->localizations().lanSubmitHiddenSetupErrorTitle(),
                    reason);
              });
            });
    // Navigation waits one frame rather than replacing the page from inside the submission's
    // signal.
    connect(_submission, &HiddenSetupSubmission::matchNavigationReady, this,
            [this] { runAfterFrame(this, [this] { _goToLaunchedMatch(); }); });
  }
  // The signature includes the app's player count and theme indices, so only changes to those
  // rebuild the view.
  connect(&model, &AppModel::changed, this, &PositionEditorView::_scheduleRebuild);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The header's back chevron and the window's back action ask before leaving.
  runAfterFrame(this, [this] {
    // The navigator is looked up after a frame; if none is found by then, no back guard is
    // installed.
    if (Navigator* navigator = Navigator::of(this)) {
      navigator->setBackGuard(this, [this] { handleBackRequested(); });
    }
  });
  // The first build is synchronous, so the view has content before it is first shown; later builds
  // go through `_scheduleRebuild`.
  _rebuild();
}

PositionEditorView::~PositionEditorView() = default;

bool PositionEditorView::isHiddenSetupFlow() const {
  return _options.singleSidePlayer && _options.submitter;
}

bool PositionEditorView::isSubmittingSetup() const {
  return _submission && _submission->submitting();
}

bool PositionEditorView::isWaitingForOpponent() const {
  return _submission && _submission->waiting();
}

// The checks run in order of precedence. Free placement is never rotated; otherwise the
// single-side player decides, then the initial palette override, then the current palette player.
// Player2 rotates in each case.
bool PositionEditorView::isBoardRotated() const {
  if (_freePlacementMode) return false;
  if (_options.singleSidePlayer) return *_options.singleSidePlayer == Player::player2;
  if (_options.initialPalettePlayerOverride) {
    return *_options.initialPalettePlayerOverride == Player::player2;
  }
  return _model->palettePlayer() == Player::player2;
}

// The final action is the one that starts or submits. A single-side setup always ends here, free
// placement ends at review, and two-side setup ends once the second side has begun.
bool PositionEditorView::isFinalAction() const {
  if (_options.singleSidePlayer) return true;
  if (_freePlacementMode) return _model->freeStage() == FreePlacementStage::review;
  return _model->secondSetupStarted();
}

QString PositionEditorView::primaryLabel() const {
  const AppLocalizations& texts = UiContext::of(this)->localizations();
  if (_options.singleSidePlayer) {
    return _options.submitLabelOverride.isEmpty() ? texts.startFromThisPosition()
                                                  : _options.submitLabelOverride;
  }
  // Before the second side is started, the label offers to continue to black instead of starting.
  return isFinalAction() ? texts.startSetup() : texts.continueWithBlack();
}

QString PositionEditorView::headerTitle() const {
  // A free-placement title follows the stage; the trailing return only applies to a stage value
  // outside the three handled cases.
  if (!_freePlacementMode) return _title;
  const AppLocalizations& texts = UiContext::of(this)->localizations();
  switch (_model->freeStage()) {
    case FreePlacementStage::white: return texts.positionSetupWhiteTitle();
    case FreePlacementStage::black: return texts.positionSetupBlackTitle();
    case FreePlacementStage::review: return texts.positionSetupReviewTitle();
  }
  return _title;
}

// There are four cases. Submit a single side; in free placement, advance a stage before review
// without validating here; in two-side setup, validate and continue from the first side; otherwise
// validate and start.
void PositionEditorView::primaryAction() {
  if (_options.singleSidePlayer) {
    runRecorded([&] { return _submitSingleSideSetup(); });
  } else if (_freePlacementMode && _model->freeStage() != FreePlacementStage::review) {
    _model->advanceFreeStage();
  } else if (!_freePlacementMode && !_model->secondSetupStarted()) {
    runRecorded([&] { return _continueFirstSide(); });
  } else {
    runRecorded([&] { return _startFromPosition(); });
  }
}

QCoro::Task<> PositionEditorView::_continueFirstSide() {
  // Only the side being set up is validated here; when there are issues, the error is shown and
  // the view stays on the same side.
  const std::vector<PositionEditorValidationIssue> issues =
      _model->validationIssuesForActiveSetup();
  if (!issues.empty()) {
    QCoro::Task<> showing = showStartValidationError(this, issues);
    co_await std::move(showing);
    co_return;
  }
  _model->continueToBlackSetup();
}

QCoro::Task<> PositionEditorView::_startFromPosition() {
  // This validates the whole start position, not just the active side.
  const std::vector<PositionEditorValidationIssue> issues = _model->validationIssuesForStart();
  if (!issues.empty()) {
    QCoro::Task<> showing = showStartValidationError(this, issues);
    co_await std::move(showing);
    co_return;
  }
  if (!_appModel) co_return;
  // In a one-player free-placement game, the human takes the side opposite the engine chosen in
  // review.
  if (_freePlacementMode && _appModel->playerCount() == 1) {
    _appModel->setPlayerSide(oppositePlayer(_model->aiPlayer()));
  }
  Navigator* navigator = Navigator::of(this);
  if (!navigator) co_return;
  ChessViewArgs args;
  args.customSetup = _model->buildSetup();
  // Replacing the top page removes the editor from the stack, so back from the game does not
  // return here.
  runRecorded([&] { return navigator->replaceTop(makeGamePage(*_appModel, args)); });
}

QCoro::Task<> PositionEditorView::_submitSingleSideSetup() {
  // Guards against the view being destroyed while an awaited dialog or submission is pending.
  QPointer<PositionEditorView> self(this);
  const std::vector<PositionEditorValidationIssue> issues =
      _model->validationIssuesForActiveSetup();
  if (!issues.empty()) {
    QCoro::Task<> showing = showStartValidationError(this, issues);
    co_await std::move(showing);
    co_return;
  }
  // A single-side setup without a submission returns the built setup as the page's pop result.
  if (!_submission) {
    if (Navigator* navigator = Navigator::of(this)) {
      navigator->pop(QVariant::fromValue(_model->buildSetup()));
    }
    co_return;
  }
  HiddenSetupSubmitter* submitter = _submission->submitter();
  if (!submitter) co_return;
  // The setup to send is produced by the submitter from the model; it is produced again when the
  // submission is accepted, to become the pop result.
  QCoro::Task<HiddenSetupSubmission::Result> sending =
      _submission->submit(submitter->setupToSubmit(*_model));
  const HiddenSetupSubmission::Result result = co_await std::move(sending);
  // After the await, the view may have been deleted or covered, so nothing else runs.
  if (!self || !stillShown(self)) co_return;
  switch (result.outcome) {
    case HiddenSetupSubmission::Outcome::accepted:
      if (Navigator* navigator = Navigator::of(this)) {
        navigator->pop(QVariant::fromValue(submitter->setupToSubmit(*_model)));
      }
      break;
    case HiddenSetupSubmission::Outcome::refused: {
      QCoro::Task<> showing = showEditorMessageDialog(
          this, UiContext::of(this)->localizations().lanSubmitHiddenSetupErrorTitle(),
          result.reason);
      co_await std::move(showing);
      break;
    }
    // Waiting, abandoned and gone need no action here; the banner follows `stateChanged` through
    // the rebuild.
    case HiddenSetupSubmission::Outcome::waiting:
    case HiddenSetupSubmission::Outcome::abandoned:
    case HiddenSetupSubmission::Outcome::gone: break;
  }
}

void PositionEditorView::_goToLaunchedMatch() {
  // The launched game uses the app model's custom setup, not the editor's, and the submitter is
  // told that the launch was handled before the page is replaced.
  if (!stillShown(this) || !_appModel) return;
  if (_submission && _submission->submitter()) _submission->submitter()->matchLaunchHandled();
  Navigator* navigator = Navigator::of(this);
  if (!navigator) return;
  ChessViewArgs args;
  args.customSetup = _appModel->customSetup();
  runRecorded([&] { return navigator->replaceTop(makeGamePage(*_appModel, args)); });
}

void PositionEditorView::handleBackRequested() {
  // In free placement, back steps one stage earlier (review to black, black to white); only at
  // white, or outside free placement, does it ask about leaving.
  if (_freePlacementMode && _model->freeStage() != FreePlacementStage::white) {
    _model->goToFreeStage(_model->freeStage() == FreePlacementStage::review
                              ? FreePlacementStage::black
                              : FreePlacementStage::white);
    return;
  }
  runRecorded([&] { return handleExitRequested(); });
}

QCoro::Task<> PositionEditorView::handleExitRequested() {
  QPointer<PositionEditorView> self(this);
  // Saving is offered only at the free-placement review stage, the only stage where the whole
  // position is complete.
  const bool canSave = _freePlacementMode && _model->freeStage() == FreePlacementStage::review;
  QCoro::Task<PositionEditorExitChoice> asking =
      showPositionEditorExitConfirmationDialog(this, isHiddenSetupFlow(), canSave);
  const PositionEditorExitChoice choice = co_await std::move(asking);
  // Dismissing the dialog, or the view being gone, leaves everything as it was.
  if (!stillShown(self) || choice == PositionEditorExitChoice::stay) co_return;
  if (choice == PositionEditorExitChoice::save) {
    // The save path validates like a start; an invalid position shows its error and stays on the
    // editor without leaving.
    const std::vector<PositionEditorValidationIssue> issues = _model->validationIssuesForStart();
    if (!issues.empty()) {
      QCoro::Task<> showing = showStartValidationError(this, issues);
      co_await std::move(showing);
      co_return;
    }
    if (!_appModel) co_return;
    QCoro::Task<bool> saving = showSavePositionToLibraryDialog(*_appModel, this, *_model);
    const bool saved = co_await std::move(saving);
    // A cancelled save dialog keeps the editor open; only a save that succeeds shows the banner
    // and then leaves.
    if (!saved || !stillShown(self)) co_return;
    showSetupPresetStatusBanner(this, UiContext::of(this)->localizations().gameSavedToLibrary());
  }
  QCoro::Task<> leaving = _leave();
  co_await std::move(leaving);
}

QCoro::Task<> PositionEditorView::_leave() {
  QPointer<PositionEditorView> self(this);
  // Outside a hidden setup, leaving just pops this page.
  if (!isHiddenSetupFlow()) {
    if (Navigator* navigator = Navigator::of(this)) navigator->pop();
    co_return;
  }
  // The app is held through a QPointer taken before the await, because it is checked again after
  // `leaveNetworkMatches` returns.
  QPointer<AppModel> app = _appModel;
  if (app) {
    QCoro::Task<> leaving = leaveNetworkMatches(this, *app);
    co_await std::move(leaving);
  }
  if (app) app->exitChessView(false);
  if (!stillShown(self)) co_return;
  // A hidden setup belongs to a network match, so leaving goes all the way home rather than back
  // one page.
  if (Navigator* navigator = Navigator::of(this)) navigator->replaceAllByHome();
}

QCoro::Task<> PositionEditorView::openSetupPresets() {
  QPointer<PositionEditorView> self(this);
  if (!_appModel) co_return;
  // A single-side setup always loads presets for its own side; otherwise it uses the side
  // currently on the palette.
  const Player side = _options.singleSidePlayer.value_or(_model->palettePlayer());
  QCoro::Task<bool> opening = openSetupPresetsLibrary(*_appModel, this, *_model, side);
  const bool loaded = co_await std::move(opening);
  if (loaded && stillShown(self)) {
    showSetupPresetStatusBanner(this, UiContext::of(this)->localizations().setupPresetLoaded());
  }
}

// Lists every value that changes which widgets are built or how they are set up, joined with '|'.
// A rebuild happens only when this string differs from the one last built. For example, picking a
// different palette piece changes the item parts, and any resize changes the width or height
// parts. Model changes that alter none of these parts leave the built content in place.
QString PositionEditorView::_structureSignature() const {
  const PositionEditorModel& m = *_model;
  const EditorPaletteItem& item = m.selectedPaletteItem();
  QStringList parts{
      uiSignature(this),
      QString::number(width()),
      QString::number(height()),
      QString::number(int(m.freeStage())),
      QString::number(int(m.palettePlayer())),
      QString::number(m.secondSetupStarted()),
      QString::number(item.type ? int(*item.type) : -1),
      QString::number(item.player ? int(*item.player) : -1),
      QString::number(int(m.sideToMove())),
      QString::number(int(m.aiPlayer())),
      QString::number(m.sidePlaysVariant(Player::player1)),
      QString::number(m.sidePlaysVariant(Player::player2)),
      QString::number(m.sideVariantForced(Player::player1)),
      QString::number(m.sideVariantForced(Player::player2)),
      QString::number(SetupPresetStorage::canSaveEditor(*_model, _options.singleSidePlayer)),
      QString::number(isSubmittingSetup()),
      QString::number(isWaitingForOpponent())};
  // Without an app model, the player count and theme parts are left out, which shortens the
  // signature.
  if (_appModel) {
    parts << QString::number(_appModel->playerCount())
          << QString::number(_appModel->boardThemeIndex())
          << QString::number(_appModel->pieceThemeIndex());
  }
  return parts.join(QLatin1Char('|'));
}

void PositionEditorView::_scheduleRebuild() {
  // The comparison runs when the scheduled call runs, against the state at that time, so a change
  // that is undone before then causes no rebuild.
  _rebuildOnce.schedule(this, [this] {
    if (_structureSignature() != _builtSignature) _rebuild();
  });
}

bool PositionEditorView::event(QEvent* event) {
  // Changes to the UI context arrive as this event; `uiSignature(this)` in the signature lets them
  // count as structural.
  if (event->type() == UiContext::changeEventType()) _scheduleRebuild();
  return QWidget::event(event);
}

void PositionEditorView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The backdrop fills the view and is kept below the content; the banner is placed again at once,
  // and width and height in the signature make the scheduled rebuild real.
  _backdrop->setGeometry(rect());
  _backdrop->lower();
  _placeBanner();
  _scheduleRebuild();
}

void PositionEditorView::_rebuild() {
  // Stored first, so that changes raised during the build schedule a rebuild that compares against
  // this state.
  _builtSignature = _structureSignature();
  // Before the first layout the size can be empty; the fallback of 1280 by 800 then decides the
  // arrangement and the board size.
  const QSize available = size().isEmpty() ? QSize(1280, 800) : size();
  _wide = editorUsesWideArrangement(this, available.width());
  int scrollPosition = 0;
  if (_content) {
    // The scroll area is found by its object name, which both builders set, so the scroll position
    // survives the swap.
    if (auto* scroll = _content->findChild<QScrollArea*>(QStringLiteral("editor-scroll"))) {
      scrollPosition = scroll->verticalScrollBar()->value();
    }
    _content->hide();
    // Deleted later rather than at once, because a rebuild can run while one of the old content's
    // buttons is still handling its press.
    _content->deleteLater();
  }
  _content = _wide ? _buildWide(available) : _buildPhone(available);
  layout()->addWidget(_content);
  // A layout shows a new child only through a queued call, which a rebuild in the middle of a
  // press can lose: show it now.
  _content->show();
  UiContext::announce(_content);
  // The saved position is applied to the new content's scroll bar.
  if (auto* scroll = _content->findChild<QScrollArea*>(QStringLiteral("editor-scroll"))) {
    scroll->verticalScrollBar()->setValue(scrollPosition);
  }
  // The banner is rebuilt on every rebuild, so its text always follows the current submission
  // state.
  if (_banner) {
    _banner->hide();
    _banner->deleteLater();
    _banner = nullptr;
  }
  _banner = _buildBanner();
  if (_banner) {
    _banner->setParent(this);
    // Mouse input passes through the banner to the content beneath it.
    _banner->setAttribute(Qt::WA_TransparentForMouseEvents);
    _banner->show();
    _banner->raise();
    _placeBanner();
    // Its texts take the screen's fonts once shown: measure again then.
    runAfterFrame(_banner, [this] { _placeBanner(); });
  }
}

// Below the header, so that the back chevron and the header's buttons stay in sight.
void PositionEditorView::_placeBanner() {
  // Without a banner there is nothing to place.
  if (!_banner) return;
  int top = 0;
  if (_header) {
    // The layouts are activated first, so the header's position reflects this build before it is
    // mapped into view coordinates.
    layout()->activate();
    if (_content && _content->layout()) _content->layout()->activate();
    top = _header->mapTo(this, QPoint(0, _header->height())).y();
  }
  // The banner is centred below the header, with its width capped at
  // `NotificationBanner::kMaxWidth`; on a window narrower than the cap, it spans the whole width.
  const int bannerWidth = std::min(width(), NotificationBanner::kMaxWidth);
  _banner->setGeometry((width() - bannerWidth) / 2, top, bannerWidth,
                       bannerHeight(_banner, bannerWidth));
}

QWidget* PositionEditorView::_buildBanner() {
  // Only a submission in progress or a locked wait gets a banner; when both apply, submitting
  // wins.
  if (!isSubmittingSetup() && !isWaitingForOpponent()) return nullptr;
  const UiContext& ui = *UiContext::of(this);
  const AppLocalizations& texts = ui.localizations();
  auto makeBody = [&](const QString& text) -> QWidget* {
    // Empty text gives no body widget, so the banner shows its title alone.
    if (text.isEmpty()) return nullptr;
    auto* body = new TextBlock(text);
    body->setTextFont(ui.font(13));
    body->setColor(NotificationBannerColors::of(ui.theme()).body);
    return body;
  };
  NotificationBanner* banner = nullptr;
  if (isSubmittingSetup()) {
    banner =
        new NotificationBanner(new NotificationBannerSpinner, texts.submittingHiddenSetupTitle(),
                               makeBody(texts.submittingHiddenSetupBody()));
    banner->setObjectName(QStringLiteral("editor-submitting-banner"));
  } else {
    // Overrides from the options replace the default waiting title and body only when they are
    // non-empty.
    banner = new NotificationBanner(
        new NotificationBannerIcon(false),
        _options.waitingTitleOverride.isEmpty() ? texts.lanHiddenSetupLocked()
                                                : _options.waitingTitleOverride,
        makeBody(_options.waitingBodyOverride.isEmpty() ? texts.waitingForHostSetupBody()
                                                        : _options.waitingBodyOverride));
    banner->setObjectName(QStringLiteral("editor-waiting-banner"));
  }
  return banner;
}

QWidget* PositionEditorView::_buildActionRow(bool phone, std::optional<double> height,
                                             std::optional<double> gap) {
  // A hidden setup on its way or locked keeps no actions.
  if (_options.singleSidePlayer && (isSubmittingSetup() || isWaitingForOpponent())) {
    return nullptr;
  }
  // Review has no palette to erase with, so the erase action is dropped there.
  const bool review = _freePlacementMode && _model->freeStage() == FreePlacementStage::review;
  QPointer<PositionEditorView> self(this);
  EditorActionRowOptions options;
  options.primaryLabel = primaryLabel();
  options.primaryIsStart = isFinalAction();
  // Preset actions appear only outside free placement. The rules toggle appears only in the phone
  // row, in free placement and before review, where no side-rules card is shown.
  options.showPresetActions = !_freePlacementMode;
  options.showErase = !review;
  options.canSavePreset = SetupPresetStorage::canSaveEditor(*_model, _options.singleSidePlayer);
  options.phone = phone;
  options.showRulesToggle = phone && _freePlacementMode && !review;
  options.buttonHeight = height;
  options.rowGap = gap;
  // Each callback holds a QPointer, so a press after the view is gone does nothing.
  options.openPreset = [self] {
    if (!self) return;
    runRecorded([&] { return self->openSetupPresets(); });
  };
  options.savePreset = [self] {
    if (!self) return;
    runRecorded([&] {
      return showSaveSetupPresetDialog(self, *self->_model, self->_options.singleSidePlayer);
    });
  };
  options.primary = [self] {
    if (self) self->primaryAction();
  };
  options.erase = [self] {
    // Erasing is a palette choice: it selects the erase item, and the board then uses it.
    if (self) self->_model->selectPalette(EditorPaletteItem::erase());
  };
  // Built under the screen so that its texts and colours are the screen's from the start.
  return new EditorSetupActionRow(*_model, options, this);
}

// Builds the board at a fixed square size beside a scrolling column. The column holds the weight
// summary, then the review panel or the rules card and palette, then reset and clear, the action
// row, and at review the share and exit buttons.
QWidget* PositionEditorView::_buildWide(const QSize& available) {
  const UiContext& ui = *UiContext::of(this);
  const AppLocalizations& texts = ui.localizations();
  const double s = ui.textScale();
  const bool isShort = available.height() < kShortHeight;
  // The gap is 12 or 20 scaled points, depending on whether the window is short.
  const int gap = int(std::lround((isShort ? 12 : 20) * s));
  const bool review = _freePlacementMode && _model->freeStage() == FreePlacementStage::review;
  // The board side is the smaller of the width left after the panel, the gap and the margins, and
  // the height left after the header. It is never less than 200. At scale 1 in a 1280 by 800
  // window, the two terms are 868 and 709, so the board is 709.
  const double boardSide = std::max(200.0, std::min(available.width() - 340 * s - 24 - 48,
                                                    available.height() - 52 * s - 15 * s - 24));

  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(24, 12, 24, 12);
  column->setSpacing(0);
  // Kept in `_header` so that `_placeBanner` can place the banner below it.
  _header = ScreenHeader::forPage(this, headerTitle(), true);
  column->addWidget(_header);
  column->addSpacing(int(std::lround(15 * s)));

  auto* row = new QHBoxLayout;
  row->setSpacing(24);
  // A hidden setup on its way or locked is shown as it was sent and cannot be changed.
  const bool locked = isSubmittingSetup() || isWaitingForOpponent();
  // The board accepts edits only while setting up and not locked.
  _board = new EditorBoard(*_model, boardSide, false, isBoardRotated(), !review && !locked);
  _board->setFixedSize(int(boardSide), int(boardSide));
  row->addWidget(_board, 0, Qt::AlignTop);

  auto* panel = new QWidget;
  auto* blocks = new QVBoxLayout(panel);
  blocks->setContentsMargins(ShadowRoom::kInsets);
  blocks->setSpacing(gap);
  QPointer<PositionEditorView> self(this);
  blocks->addWidget(infoCard(new ArmyWeightSummary(*_model, isShort, this)));
  if (review) {
    // The engine's side is offered only in a one-player game.
    blocks->addWidget(infoCard(new PositionEditorReviewPanel(
        *_model, isShort, _appModel && _appModel->playerCount() == 1, this)));
  } else {
    if (_freePlacementMode)
      blocks->addWidget(infoCard(new EditorSideRulesCard(*_model, isShort, this)));
    blocks->addWidget(infoCard(new EditorPalette(*_model, isShort, false, this)));
  }
  // Reset and clear change the active side, so they appear only while it can be edited.
  if (!review && !locked) {
    auto* resetClear = new QWidget;
    auto* pair = new QHBoxLayout(resetClear);
    pair->setContentsMargins(0, 0, 0, 0);
    pair->setSpacing(10);
    const double height = isShort ? 40 : 44;
    // Badge and icon scale with the button height within fixed bounds. At 44, the badge is 28.16
    // and the icon 18.04 clamped to 18; at 40, the badge 25.6 clamps up to 26 and the icon is
    // 16.4.
    const double badge = std::clamp(0.64 * height, 26.0, 30.0);
    const double icon = std::clamp(0.41 * height, 15.0, 18.0);
    pair->addWidget(wideButton(
                        texts.reset(), QStringLiteral("position-editor-header-reset"),
                        AppIcons::styledReset(icon, badge),
                        [self] {
                          if (self) self->_model->resetActiveSideToDefault();
                        },
                        height),
                    1);
    pair->addWidget(wideButton(
                        texts.clearBoard(), QStringLiteral("position-editor-header-clear"),
                        AppIcons::styledClear(icon, badge),
                        [self] {
                          if (self) self->_model->clearActiveSidePieces();
                        },
                        height),
                    1);
    blocks->addWidget(resetClear);
  }
  // The action row can be absent when a hidden setup is locked or being submitted, and nothing is
  // added then.
  if (QWidget* actions = _buildActionRow(false, isShort ? 40.0 : 44.0, gap)) {
    blocks->addWidget(actions);
  }
  if (review) {
    const double height = isShort ? 40 : 44;
    const double badge = std::clamp(0.64 * height, 26.0, 30.0);
    const double icon = std::clamp(0.41 * height, 15.0, 18.0);
    blocks->addWidget(wideButton(
        texts.sharePosition(), QStringLiteral("position-editor-share"),
        AppIcons::styledShareGame(icon, badge),
        [self] {
          // Sharing needs the app model; without it, the button does nothing.
          if (self && self->_appModel) {
            sharePositionFromEditor(self, *self->_appModel, *self->_model);
          }
        },
        height));
    blocks->addWidget(wideButton(
        texts.exit(), QStringLiteral("position-editor-header-exit"),
        AppIcons::styledExit(icon, badge),
        [self] {
          if (self) {
            runRecorded([&] { return self->handleExitRequested(); });
          }
        },
        height));
  }
  // The stretch keeps the blocks packed at the top of the scroll area.
  blocks->addStretch(1);
  // This object name is what `_rebuild` uses to save and restore the scroll position.
  QScrollArea* scroll = makeClearScrollArea(panel);
  scroll->setObjectName(QStringLiteral("editor-scroll"));
  row->addWidget(scroll, 1);
  column->addLayout(row, 1);
  return page;
}

// Narrow arrangement: the header carries the icon actions, and the body scrolls under it with the
// board and the cards. `phone` asks about the viewport itself, so a narrow desktop window gets
// this arrangement but not the phone-only grid or rules toggle.
QWidget* PositionEditorView::_buildPhone(const QSize& available) {
  const UiContext& ui = *UiContext::of(this);
  const AppTheme& theme = ui.theme();
  const AppLocalizations& texts = ui.localizations();
  const bool review = _freePlacementMode && _model->freeStage() == FreePlacementStage::review;
  const bool phone = isPhoneViewport(this);
  QPointer<PositionEditorView> self(this);

  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(12, 8, 12, 0);
  column->setSpacing(8);

  auto* actions = new QWidget;
  auto* actionRow = new QHBoxLayout(actions);
  actionRow->setContentsMargins(0, 0, 0, 0);
  actionRow->setSpacing(6);
  actionRow->addStretch(1);
  const auto headerAction = [&](const QString& label, const QString& key, const IconSvg& icon,
                                std::function<void(PositionEditorView&)> run) {
    auto* button = new HeaderIconButton(
        label, new IconView(icon),
        [self, run] {
          if (self) run(*self);
        },
        36);
    button->setObjectName(key);
    actionRow->addWidget(button);
  };
  int actionCount = 0;
  // A hidden setup on its way or locked keeps the army that was sent: nothing may change it.
  const bool locked = isSubmittingSetup() || isWaitingForOpponent();
  // Editable stages get reset and clear, review gets exit, and a locked setup gets no header
  // actions.
  if (!review && !locked) {
    headerAction(texts.reset(), QStringLiteral("position-editor-header-reset"),
                 AppIcons::reset(headerGlyphColor(theme, QColor::fromRgba(0xFFB4C8FF)), 20, 1.35),
                 [](PositionEditorView& view) { view._model->resetActiveSideToDefault(); });
    headerAction(texts.clearBoard(), QStringLiteral("position-editor-header-clear"),
                 AppIcons::clear(headerGlyphColor(theme, QColor::fromRgba(0xFFE66464)), 20, 1.35),
                 [](PositionEditorView& view) { view._model->clearActiveSidePieces(); });
    actionCount = 2;
  } else if (review) {
    const QColor red = QColor::fromRgba(0xFFE6614A);
    headerAction(
        texts.exit(), QStringLiteral("position-editor-header-exit"),
        AppIcons::exit(headerGlyphColor(theme, red), withAlpha(QColor::fromRgba(0xFFDC6450), 0.14),
                       headerGlyphColor(theme, withAlpha(red, 0.55)), 20, 1.35),
        [](PositionEditorView& view) { runRecorded([&] { return view.handleExitRequested(); }); });
    actionCount = 1;
  }
  ScreenHeaderOptions headerOptions;
  headerOptions.wideLayout = false;
  headerOptions.showBack = true;
  // Reserves 42 per icon: a 36-wide button plus the row's spacing of 6. Two icons reserve 84.
  headerOptions.trailingWidth = actionCount * 42;
  headerOptions.titleFontSize = 17;
  headerOptions.height = 36;
  auto* header = new ScreenHeader(
      headerTitle(),
      [self] {
        if (self) self->handleBackRequested();
      },
      actions, headerOptions);
  header->setObjectName(QStringLiteral("position-editor-mobile-header"));
  column->addWidget(header);
  // Set here as in the wide build, so that the banner lands below this header.
  _header = header;

  auto* body = new QWidget;
  auto* blocks = new QVBoxLayout(body);
  blocks->setContentsMargins(0, 0, 0, 16);
  blocks->setSpacing(12);
  // The 24 is the column's left and right margins. A window 390 wide gives a board of 366, and any
  // window 444 or wider gives the cap of 420. Only the height is fixed, and the width follows the
  // layout.
  const double boardSide = std::min(available.width() - 24.0, 420.0);
  _board = new EditorBoard(*_model, boardSide, true, isBoardRotated(), !review && !locked);
  _board->setObjectName(QStringLiteral("position-editor-mobile-board"));
  _board->setFixedHeight(int(boardSide));
  blocks->addWidget(_board);
  if (review) {
    // Takes the palette's object name, so the block under the board has the same name at every
    // stage.
    QWidget* panel = infoCard(new PositionEditorReviewPanel(
        *_model, true, _appModel && _appModel->playerCount() == 1, this));
    panel->setObjectName(QStringLiteral("position-editor-mobile-palette"));
    blocks->addWidget(panel);
  } else {
    QWidget* summary = infoCard(new ArmyWeightSummary(*_model, true, this));
    summary->setObjectName(QStringLiteral("position-editor-mobile-summary"));
    blocks->addWidget(summary);
    // On a phone viewport the rules card is left out; the action row's rules toggle takes its
    // place.
    if (_freePlacementMode && !phone) {
      blocks->addWidget(infoCard(new EditorSideRulesCard(*_model, true, this)));
    }
    QWidget* palette = infoCard(new EditorPalette(*_model, true, phone, this));
    palette->setObjectName(QStringLiteral("position-editor-mobile-palette"));
    blocks->addWidget(palette);
  }
  // Without any explicit height or gap, the row uses its own defaults; its object name depends on
  // whether it is the phone's palette controls or the start row.
  if (QWidget* row = _buildActionRow(phone, std::nullopt, std::nullopt)) {
    row->setObjectName(phone ? QStringLiteral("position-editor-mobile-palette-controls")
                             : QStringLiteral("position-editor-mobile-start"));
    blocks->addWidget(row);
  }
  blocks->addStretch(1);
  // While a hidden setup is sent or locked the body takes no input; the header keeps its way back.
  if (locked) {
    body->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  // Named like the wide scroll, so scroll restoration works after switching arrangements.
  QScrollArea* scroll = makeClearScrollArea(body);
  scroll->setObjectName(QStringLiteral("editor-scroll"));
  column->addWidget(scroll, 1);
  return page;
}

}  // namespace zorvathan
