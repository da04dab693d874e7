/*
 * Runs the game screen. ChessView stacks a backdrop, the ChessViewBody holding the board, the
 * confetti overlay, and the LAN and online status banners. After the first frame it sets up the
 * game: it restores a saved map or the autosave, keeps a prepared match, or starts a custom or new
 * game. It then attaches a ChessGame renderer for the model's controller and builds the body.
 * Model notifications reattach the renderer when the controller changes, sync the confetti and
 * request rebuilds. _build shows only the backdrop until a renderer is attached, then shows the
 * body, installs the back guard and runs the dialog side effects.
 */
#include "ui/screens/game/chess_view.h"

#include <QGuiApplication>
#include <QResizeEvent>
#include <QTimer>
#include <algorithm>

#include "board/chess_game.h"
#include "core/game/app_model.h"
#include "core/online/online_match_source.h"
#include "core/platform/app_log.h"
#include "core/platform/recorded_task.h"
#include "l10n/app_localizations.h"
#include "ui/kit/backgrounds.h"
#include "ui/kit/custom_dialog.h"
#include "ui/screens/game/celebration_overlay.h"
#include "ui/screens/game/chess_board_widget.h"
#include "ui/screens/game/chess_view_layouts.h"
#include "ui/screens/game/chess_view_local_state.h"
#include "ui/screens/game/chess_view_routes.h"
#include "ui/screens/game/chess_view_side_effects.h"
#include "ui/screens/game/lan_status_overlay.h"
#include "ui/screens/game/online_status_overlay.h"
#include "ui/screens/game/promotion_dialog.h"
#include "ui/shell/after_frame.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/dialog_layer.h"
#include "ui/shell/leave_network_matches.h"
#include "ui/shell/model_refresh.h"
#include "ui/shell/navigator.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

ChessView::ChessView(AppModel& appModel, ChessViewArgs args, QWidget* parent)
    : QWidget(parent),
      _appModel(appModel),
      _args(std::move(args)),
      _state(new ChessViewLocalState(this)),
      _celebration(new ConfettiController(kCelebrationMs, this)),
      _board(new ChessBoardWidget(appModel, this)),
      _backdrop(new BackgroundPattern(this)),
      _celebrationOverlay(new ChessViewCelebrationOverlay(*_celebration, appModel, this)),
      _lanOverlay(new LanStatusOverlay(appModel, this)) {
  setObjectName(QStringLiteral("chess-view"));
  // The board stays hidden until _build hands it to the body.
  _board->hide();

  connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
          &ChessView::handleAppLifecycleState);
  // Rebuilds go through ModelRefresh requests instead of running on every notification.
  _followModel = new ModelRefresh(this, [this] { _build(); });
  connect(&appModel, &AppModel::changed, this, [this] {
    _attachBoardRendererIfReady();
    // Each model change renews this screen's keep-awake request.
    _appModel.updateScreenAwakeForChessView(true);
    _followModel->request();
  });
  // The renderer lets go of a replaced controller at once; the new one is drawn once the model
  // has finished setting its game up.
  connect(&appModel, &AppModel::gameControllerChanged, this,
          &ChessView::_attachBoardRendererIfReady, Qt::QueuedConnection);
  connect(&appModel, &AppModel::gameStateChanged, this, [this] {
    ChessViewSideEffects::scheduleConfettiSync(this, _appModel, *_state, *_celebration);
    _appModel.updateScreenAwakeForChessView(true);
    _followModel->request();
  });
  _followModel->follow(_state, &ChessViewLocalState::changed);
  // Until the screen has started, a request waits in the session; the start asks for it.
  connect(&appModel.gameSession(), &GameSessionController::promotionChoiceRequested, this, [this] {
    // Before _started the request stays pending in the session; _initializeGameAfterTransition
    // asks for it itself once the screen has started.
    if (_started) _askForPromotionPiece();
  });

  // The game starts once the page is on its way in.
  QPointer<ChessView> self(this);
  runAfterFrame(this, [self] {
    if (!self) return;
    runRecorded([&] { return self->_initializeGameAfterTransition(); });
  });
  _appModel.updateScreenAwakeForChessView(true);
  // The first build shows only the backdrop, because no renderer is attached yet.
  _build();
}

namespace {

// A saved game that cannot be restored leaves nothing to show: say so and go back to the screen
// it was opened from, so the user is never left on an empty game screen.
QCoro::Task<> tellRestoreFailedAndLeave(QPointer<QWidget> screen) {
  const AppLocalizations texts = UiContext::of(screen)->localizations();
  QCoro::Task<std::optional<bool>> alert = showCustomAlertDialog<bool>(
      screen, texts.savedGamesTitle(), texts.savedGameOpenFailed(),
      {CustomAlertDialogAction<bool>{texts.ok(), true, std::nullopt}});
  co_await std::move(alert);
  if (!screen) co_return;
  Navigator* navigator = Navigator::of(screen);
  if (!navigator) co_return;
  // If this screen is still on top, it pops back, falling back to replacing the whole stack with
  // home when the pop fails. If another page is already on top, nothing is done.
  if (navigator->currentPage() == screen.data() && navigator->pop()) co_return;
  if (navigator->currentPage() == screen.data()) navigator->replaceAllByHome();
}

}  // namespace

ChessView::~ChessView() {
  // Disconnecting first keeps model and application notifications from reaching the view during
  // the rest of teardown.
  disconnect(qGuiApp, nullptr, this, nullptr);
  disconnect(&_appModel, nullptr, this, nullptr);
  // Stops the confetti frame timer and clears its particles.
  _celebration->dispose();
  // Lets the model drop this screen's keep-awake request.
  _appModel.updateScreenAwakeForChessView(false);
}

QCoro::Task<> ChessView::_leaveMatches() {
  QCoro::Task<> leave = leaveNetworkMatches(_appModel, _online.data());
  co_await std::move(leave);
}

QCoro::Task<> ChessView::_initializeGameAfterTransition() {
  QPointer<ChessView> self(this);
  // The online source and its overlay are looked up only on the first run.
  if (!_onlineLookedUp) {
    _onlineLookedUp = true;
    if (AppShell* shell = AppShell::of(this)) _online = shell->onlineMatchSource();
    if (_online) {
      _onlineOverlay = new OnlineStatusOverlay(_appModel, *_online, this);
      _layoutLayers();
    }
  }
  AppModel& model = _appModel;
  bool restored = true;
  // Restoring either kind of saved game first leaves any network matches.
  if (_args.savedState) {
    QCoro::Task<> leave = _leaveMatches();
    co_await std::move(leave);
    // The view may be gone after each await, so the QPointer check stops before any member is
    // touched.
    if (!self) co_return;
    // A map that cannot be read leaves the model as it was.
    try {
      model.restoreGameStateFromMap(*_args.savedState);
    } catch (const std::exception& error) {
      AppLog::record(AppErrorCode::savedGameRestore, error);
      restored = false;
    }
  } else if (_args.resumeSavedGame) {
    QCoro::Task<> leave = _leaveMatches();
    co_await std::move(leave);
    if (!self) co_return;
    try {
      QCoro::Task<> restore = model.restoreGameState();
      co_await std::move(restore);
    } catch (const std::exception& error) {
      if (self) AppLog::record(AppErrorCode::savedGameRestore, error);
      restored = false;
    }
    if (!self) co_return;
    // An autosave that is missing or not a game map leaves nothing to show either; it is
    // recorded like one that failed to replay.
    if (restored && !model.gameController()) {
      AppLog::record(AppErrorCode::savedGameRestore,
                     QStringLiteral("no readable autosaved game to resume"));
      restored = false;
    }
  } else if ((_args.keepSession || model.networkMatch().active()) && model.gameController()) {
    // The match prepared by its own screen goes on unchanged.
  } else if (_args.customSetup) {
    model.newCustomGame(*_args.customSetup);
  } else {
    model.newGame();
  }
  // Stops if the view has been destroyed or is no longer shown.
  if (!self || !stillShown(this)) co_return;
  if (!restored) {
    QCoro::Task<> leaving = tellRestoreFailedAndLeave(this);
    co_await std::move(leaving);
    co_return;
  }
  // The renderer is attached before _started is set and _build runs, so the first full build
  // already finds it. The promotion request that waited for the start is asked for last.
  _attachBoardRendererIfReady();
  _notifyAfterRendererAttach();
  _started = true;
  _build();
  _askForPromotionPiece();
}

void ChessView::_attachBoardRendererIfReady() {
  GameController* controller = _appModel.gameController();
  // Nothing happens without a controller, or when this controller already has a renderer.
  if (!controller || controller == _state->attachedController()) return;
  auto game = std::make_unique<ChessGame>(*controller, _appModel);
  ChessGame* renderer = game.get();
  _board->setGame(std::move(game));
  // The state records which controller the renderer belongs to, and that record is what the check
  // above compares.
  _state->attachGame(controller, renderer);
}

void ChessView::_notifyAfterRendererAttach() {
  QPointer<AppModel> model(&_appModel);
  // A model update 50 ms later notifies the screens again after the attach; it is dropped if the
  // model is gone.
  QTimer::singleShot(50, this, [model] {
    if (model) model->update();
  });
}

void ChessView::_build() {
  // The body is built only when both a controller and an attached renderer exist.
  const bool attached = _appModel.gameController() && _state->attachedGame();
  if (!attached) {
    _backdrop->show();
    if (_body) _body->hide();
    return;
  }
  // The body is created once and reused by later builds.
  if (!_body) {
    _body = new ChessViewBody(_appModel, _board, this);
    connect(_body, &ChessViewBody::arranged, this, &ChessView::_placeBanners);
    _body->setGeometry(rect());
    _body->show();
    _layoutLayers();
  }
  _body->show();
  _backdrop->hide();
  // The back guard is installed once, when a navigator is found; a back action then opens the exit
  // dialog.
  if (!_backGuardInstalled) {
    if (Navigator* navigator = Navigator::of(this)) {
      _backGuardInstalled = true;
      navigator->setBackGuard(this, [self = QPointer<ChessView>(this)] {
        if (self) openExitDialog(self);
      });
    }
  }
  _runSideEffects();
}

void ChessView::_askForPromotionPiece() {
  QPointer<ChessView> self(this);
  ChessViewSideEffects::maybeShowPromotionDialog(this, _appModel, *_state, [self]() {
    return [](QPointer<ChessView> self) -> QCoro::Task<> {
      if (!self) co_return;
      QCoro::Task<> dialog = showPromotionDialog(self, self->_appModel);
      co_await std::move(dialog);
    }(self);
  });
}

void ChessView::_runSideEffects() {
  ChessViewSideEffects::maybeShowLanDrawOfferDialog(this, _appModel, *_state);
  ChessViewSideEffects::maybeShowOnlineDrawOfferDialog(this, _appModel, *_state);
  ChessViewSideEffects::maybeShowGameResultDialog(this, _appModel, *_state);
}

void ChessView::handleAppLifecycleState(Qt::ApplicationState state) {
  AppModel& model = _appModel;
  // Saving and pausing apply only to a game that is still running and not locked after finishing.
  const bool live = !model.gameSession().gameOver() && !model.finishedGameLocked();
  const auto saveNow = [&model] { runRecorded([&] { return model.saveGameState(true); }); };
  switch (state) {
    // Suspended or hidden also sends LAN play to the background; inactive only saves and pauses
    // the clocks.
    case Qt::ApplicationSuspended:
    case Qt::ApplicationHidden:
      if (!live) return;
      saveNow();
      model.timers().pause();
      model.handleLanBackground();
      return;
    case Qt::ApplicationInactive:
      if (!live) return;
      saveNow();
      model.timers().pause();
      return;
    case Qt::ApplicationActive:
      // LAN is brought back even for a finished game. The clocks resume only if neither the game
      // nor the engine is paused.
      model.handleLanForeground();
      if (live && !model.gamePaused() && !model.engineState().paused) model.timers().resume();
      return;
  }
}

void ChessView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _layoutLayers();
}

void ChessView::_layoutLayers() {
  _backdrop->setGeometry(rect());
  if (_body) _body->setGeometry(rect());
  _celebrationOverlay->setGeometry(rect());
  _placeBanners();
  // Bottom to top: backdrop, body, celebration, LAN overlay, online overlay.
  _backdrop->lower();
  if (_body) _body->raise();
  _celebrationOverlay->raise();
  _lanOverlay->raise();
  if (_onlineOverlay) _onlineOverlay->raise();
}

// Below the top bar, so that the back chevron and the header's buttons stay in sight.
void ChessView::_placeBanners() {
  // Without a visible body the banners cover the whole view. The top is capped at the view's
  // height.
  const int top = _body && _body->isVisible() ? _body->y() + _body->topBarBottom() : 0;
  const QRect below = rect().adjusted(0, std::min(top, height()), 0, 0);
  _lanOverlay->setGeometry(below);
  if (_onlineOverlay) _onlineOverlay->setGeometry(below);
}

}  // namespace zorvathan
