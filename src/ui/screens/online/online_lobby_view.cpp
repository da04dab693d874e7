/*
 * Drives the online lobby screen from the shell's OnlinePvpController. Every controller change and
 * every navigator page change goes through _scheduleRebuild, which runs at most one rebuild per
 * frame. Each rebuild first syncs lobby polling, session navigation and the auto-opened setup
 * editor, then picks a Step and builds its widgets. Entry, the resume offer, create, join, mark
 * ready and exit are QCoro coroutines that re-check this view and the controller through QPointer
 * after each co_await, because either may be gone by then. _runAction wraps button requests with a
 * busy label and reports failures in a dialog. _configureOnlineMatch hands a playable session to
 * AppModel, and _navigatedSessionId keeps any one session from being opened twice.
 */
#include "ui/screens/online/online_lobby_view.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "core/game/app_model.h"
#include "core/online/backend_api_exception.h"
#include "core/online/online_pvp_controller.h"
#include "core/online_match/online_match_peer.h"
#include "core/online_match/online_match_sync.h"
#include "core/platform/app_log.h"
#include "core/platform/online_request_abandoned.h"
#include "core/platform/recorded_task.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/custom_dialog.h"
#include "ui/kit/layout_helpers.h"
#include "ui/kit/rounded_button.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/text_block.h"
#include "ui/kit/text_field.h"
#include "ui/screens/online/online_setup_submitter.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/navigator.h"
#include "ui/shell/screen_pages.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

using Step = OnlineLobbyPresenter::Step;

namespace {

// Builds a horizontally centred TextBlock in the theme font at the given point size. Callers add
// object names and any further styling to the returned widget.
TextBlock* centredLine(const UiContext& ui, const QString& text, int size, QColor color,
                       QFont::Weight weight = QFont::Normal) {
  auto* line = new TextBlock(text);
  line->setTextFont(ui.font(size, weight));
  line->setColor(color);
  line->setAlignment(Qt::AlignHCenter);
  return line;
}

// The room's clock under its code or its players.
TextBlock* timeControlLine(const UiContext& ui, const BackendLobby& lobby) {
  const AppLocalizations& text = ui.localizations();
  auto* line = centredLine(ui,
                           text.onlineLobbyTimeControlLine(
                               OnlineLobbyPresenter::timeControlLabel(text, lobby.timeControl)),
                           15, secondaryTextColor(ui.theme()));
  line->setObjectName(QStringLiteral("online-time-control"));
  return line;
}

// One player of the lobby: who, how far the setup is, and a check once ready. The user's own
// card has an accent border.
class ParticipantCard : public QWidget {
 public:
  // The colours are read once here, so a theme change shows only after the card is rebuilt. The
  // text column takes all the stretch (factor 1), which pushes the ready check to the right edge.
  ParticipantCard(const UiContext& ui, const QString& name, const QString& status, bool ready,
                  bool own)
      : _border(own ? toQColor(ui.theme().accent) : toQColor(ui.palette().outline)),
        _fill(toQColor(ui.palette().panel)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* nameLine = new TextBlock(name);
    nameLine->setObjectName(QStringLiteral("online-participant-name"));
    nameLine->setTextFont(ui.font(16, QFont::DemiBold));
    nameLine->setColor(primaryTextColor(ui.theme()));
    auto* statusLine = new TextBlock(status);
    statusLine->setObjectName(QStringLiteral("online-participant-status"));
    statusLine->setTextFont(ui.font(14));
    statusLine->setColor(secondaryTextColor(ui.theme()));
    texts->addWidget(nameLine);
    texts->addWidget(statusLine);
    layout->addLayout(texts, 1);
    if (ready) {
      IconSvg icon = AppIcons::check(toQColor(ui.theme().accent));
      icon.size = 22;
      auto* check = new IconView(icon);
      check->setObjectName(QStringLiteral("online-participant-ready"));
      layout->addWidget(check, 0, Qt::AlignVCenter);
    }
  }

 protected:
  // The widget paints its own rounded panel. The 1px inset keeps the 1.5px pen inside the widget
  // rectangle so the border is not clipped at the edges.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(_border, 1.5));
    painter.setBrush(_fill);
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
  }

 private:
  QColor _border;
  QColor _fill;
};

}  // namespace

// Delegates with default-constructed PollIntervals.
OnlineLobbyView::OnlineLobbyView(AppModel& model, QWidget* parent)
    : OnlineLobbyView(model, OnlineLobbyPresenter::PollIntervals{}, parent) {}

OnlineLobbyView::OnlineLobbyView(AppModel& model, OnlineLobbyPresenter::PollIntervals pollIntervals,
                                 QWidget* parent)
    : LanViewScaffold([](const AppLocalizations& text) { return text.onlinePlay(); }, parent),
      _model(model),
      _pollIntervals(pollIntervals) {
  setObjectName(QStringLiteral("onlineLobbyView"));
  // The scaffold calls _buildParts on every rebuild; the `wide` flag is ignored there.
  setPartsBuilder([this](bool wide) { return _buildParts(wide); });
  // Every way out leaves the game on the server first.
  setCanPop([] { return false; });
  // exitLobby leaves the server game and then pops the navigator itself, which is why a plain pop
  // is refused above.
  setOnExitRequested([this] { return exitLobby(); });
  connect(&_pollTimer, &QTimer::timeout, this, &OnlineLobbyView::_pollTick);
}

// Reports nullopt whenever the timer is stopped, which _syncLobbyPolling does as soon as there is
// no lobby.
std::optional<std::chrono::milliseconds> OnlineLobbyView::pollInterval() const {
  if (!_pollTimer.isActive()) return std::nullopt;
  return _pollTimer.intervalAsDuration();
}

void OnlineLobbyView::showEvent(QShowEvent* event) {
  LanViewScaffold::showEvent(event);
  // Entry runs once for the lifetime of the view. Later shows, such as returning from the editor
  // or the game, only redraw through the currentChanged connection.
  if (_entryStarted) return;
  _entryStarted = true;
  AppShell* shell = AppShell::of(this);
  _controller = shell ? shell->onlinePvpController() : nullptr;
  // Without a shell controller the screen stays on the intro step, and its buttons stay inert
  // because a missing controller counts as busy.
  if (!_controller) return;
  connect(_controller, &OnlinePvpController::changed, this, &OnlineLobbyView::_scheduleRebuild);
  // Back on top after another page (the editor, the game): draw what changed meanwhile.
  if (Navigator* navigator = Navigator::of(this)) {
    connect(navigator, &Navigator::currentChanged, this, &OnlineLobbyView::_scheduleRebuild);
  }
  // _enter is deferred until after the first frame so the screen is drawn before any network work
  // starts. The QPointer drops the call if the view is destroyed in between.
  runAfterFrame(this, [self = QPointer<OnlineLobbyView>(this)] {
    if (self) runRecorded([self] { return self->_enter(); });
  });
}

// The order is: drop any finished game, show the connecting label, ensure an identity, clear the
// label, then offer a resume. An abandoned request ends silently.
QCoro::Task<> OnlineLobbyView::_enter() {
  QPointer<OnlineLobbyView> self(this);
  QPointer<OnlinePvpController> controller = _controller;
  if (!controller) co_return;
  controller->discardFinishedGame();
  _busyLabel = UiContext::of(this)->localizations().onlineLobbyConnecting();
  _scheduleRebuild();
  try {
    QCoro::Task<BackendUser> identity = controller->ensureIdentity();
    co_await std::move(identity);
  } catch (const OnlineRequestAbandoned&) {
  } catch (...) {
    // The controller keeps its error: the banner shows it.
    AppLog::record(AppErrorCode::lobbyEntryRefresh, std::current_exception());
  }
  // The view may have been destroyed during the await, so no member is touched after that.
  if (!self) co_return;
  _busyLabel.reset();
  _scheduleRebuild();
  // Runs even when the identity failed; _maybeOfferResume checks currentUser itself.
  QCoro::Task<> offering = _maybeOfferResume();
  co_await std::move(offering);
}

QCoro::Task<> OnlineLobbyView::_maybeOfferResume() {
  QPointer<OnlineLobbyView> self(this);
  QPointer<OnlinePvpController> controller = _controller;
  // Offered only to a signed-in user who has no lobby open; an open lobby means the lobby flow
  // owns the screen.
  if (!controller || !controller->currentUser() || controller->lobby()) co_return;
  std::optional<BackendGameSession> active;
  try {
    QCoro::Task<std::optional<BackendGameSession>> probing = controller->checkForActiveSession();
    active = co_await std::move(probing);
  } catch (...) {
    AppLog::record(AppErrorCode::lobbyProbe, std::current_exception());
    // A failed probe is logged and its error cleared, so the banner stays quiet and the lobby
    // remains usable.
    if (controller) controller->clearError();
    co_return;
  }
  // Re-checked after the await: a session with completedAtUtc set, or a lobby opened in the
  // meantime, cancels the offer.
  if (!self || !controller || !active || active->completedAtUtc || controller->lobby()) co_return;
  // Held by value so the strings stay valid across the co_awaits that follow.
  const AppLocalizations text = UiContext::of(this)->localizations();
  QCoro::Task<std::optional<QString>> asking = showCustomAlertDialog<QString>(
      this, text.onlineResumeTitle(), text.onlineResumeBody(),
      {CustomAlertDialogAction<QString>{text.onlineResumeAccept(), QStringLiteral("resume"),
                                        std::nullopt},
       CustomAlertDialogAction<QString>{text.onlineResumeDecline(), QStringLiteral("later"),
                                        std::nullopt}},
      false);
  const std::optional<QString> choice = co_await std::move(asking);
  // Anything except an explicit "resume", including a dismissed dialog (nullopt), leaves the
  // player on the intro step.
  if (!self || !controller || choice != QStringLiteral("resume")) co_return;
  const BackendGameSession session = *active;
  QCoro::Task<> resuming = _runAction(text.onlineLobbyConnecting(), [controller, session] {
    // If the controller is already gone, an empty coroutine that finishes at once is returned so
    // _runAction still has a task to await.
    return controller ? controller->resumeSession(session) : []() -> QCoro::Task<> {
      co_return;
    }();
  });
  co_await std::move(resuming);
  // A failed resume has already been reported by _runAction's dialog and leaves no session, so
  // nothing opens.
  if (!self || !controller || !controller->session()) co_return;
  // Events already on the board count as applied; later ones are new.
  const std::vector<BackendGameSessionEvent> events = controller->sessionEvents();
  // Only move events are counted. For example, with three move events in the list, the peer treats
  // the first three as applied and only a fourth or later one as new.
  const auto moves = std::count_if(events.begin(), events.end(),
                                   [](const BackendGameSessionEvent& event) { return event.isMove(); });
  // A resumed session has no lobby; it opens the game screen straight away.
  if (!_configureOnlineMatch(moves)) co_return;
  // Hiding the content first keeps the lobby from being drawn behind the game page while it is
  // pushed.
  _hideContent = true;
  _openMatchScreen();
}

// label is taken by value so the coroutine keeps its own copy across suspensions.
QCoro::Task<> OnlineLobbyView::_runAction(QString label, std::function<QCoro::Task<>()> action) {
  QPointer<OnlineLobbyView> self(this);
  // The player acts again: an earlier error makes way for what this action shows.
  if (_controller) _controller->clearError();
  _busyLabel = label;
  _scheduleRebuild();
  std::optional<QString> failure;
  try {
    QCoro::Task<> running = action();
    co_await std::move(running);
  } catch (const OnlineRequestAbandoned&) {
  } catch (const std::exception& error) {
    AppLog::record(AppErrorCode::lobbyAction, error);
    // Localizing needs the live view; if the view is gone, failure stays empty and the coroutine
    // ends below.
    if (self) failure = localizeOnlineError(UiContext::of(this)->localizations(), error);
  }
  if (!self) co_return;
  _busyLabel.reset();
  _scheduleRebuild();
  if (!failure) co_return;
  // The dialog tells it; the banner does not repeat it.
  if (_controller) _controller->clearError();
  const AppLocalizations text = UiContext::of(this)->localizations();
  // The dialog is started through runRecorded rather than awaited, so _runAction finishes without
  // waiting for the player to dismiss it.
  runRecorded([&] {
    return showCustomAlertDialog<bool>(
        this, text.onlinePlay(), *failure,
        {CustomAlertDialogAction<bool>{text.ok(), true, std::nullopt}});
  });
}

// Offers each entry of OnlineLobbyPresenter::timeControls. "untimed" maps to nullopt both for its
// label and for the request.
QCoro::Task<> OnlineLobbyView::createGame() {
  QPointer<OnlineLobbyView> self(this);
  const AppLocalizations text = UiContext::of(this)->localizations();
  QList<CustomAlertDialogAction<QString>> choices;
  for (const QString& choice : OnlineLobbyPresenter::timeControls) {
    choices.append({OnlineLobbyPresenter::timeControlLabel(
                        text, choice == QLatin1String("untimed") ? std::nullopt
                                                                 : std::optional<QString>(choice)),
                    choice, std::nullopt});
  }
  QCoro::Task<std::optional<QString>> asking = showCustomAlertDialog<QString>(
      this, text.onlineTimeControlTitle(), text.onlineTimeControlBody(), choices);
  const std::optional<QString> choice = co_await std::move(asking);
  // A dismissed dialog (nullopt choice) creates nothing.
  if (!self || !choice || !_controller) co_return;
  const std::optional<QString> timeControl =
      *choice == QLatin1String("untimed") ? std::nullopt : choice;
  // Captured as a QPointer so the action does nothing if the controller is destroyed before it
  // runs.
  QPointer<OnlinePvpController> controller = _controller;
  QCoro::Task<> creating =
      _runAction(text.onlineLobbyCreatingGame(), [controller, timeControl]() -> QCoro::Task<> {
        if (!controller) co_return;
        QCoro::Task<BackendLobby> lobby = controller->createLobby(timeControl);
        // The returned lobby is discarded; the next rebuild reads the lobby from the controller.
        co_await std::move(lobby);
      });
  co_await std::move(creating);
}

QCoro::Task<> OnlineLobbyView::joinRoom() {
  // Normalized before sending, so " abc123 " becomes "ABC123".
  const QString code = _roomCode.trimmed().toUpper();
  QCoro::Task<> joining =
      _runAction(UiContext::of(this)->localizations().onlineLobbyJoining(),
                 [self = QPointer<OnlineLobbyView>(this), code] {
                   return self ? self->_joinWithCode(code) : []() -> QCoro::Task<> {
                     co_return;
                   }();
                 });
  co_await std::move(joining);
}

QCoro::Task<> OnlineLobbyView::_joinWithCode(QString code) {
  const AppLocalizations text = UiContext::of(this)->localizations();
  // An empty code throws before any request, and _runAction shows this message in its dialog.
  if (code.isEmpty()) {
    throw BackendApiException(text.onlineLobbyEnterRoomCode().toStdString(), std::nullopt,
                              ApiErrorCode::unknown);
  }
  QPointer<OnlinePvpController> controller = _controller;
  if (!controller) co_return;
  try {
    QCoro::Task<BackendLobby> joining = controller->joinLobby(code);
    co_await std::move(joining);
  } catch (const BackendApiException& refusal) {
    // Whatever the server said (no such room, full, ...), the player is told the code failed;
    // the server's own answer goes to the log.
    AppLog::record(AppErrorCode::lobbyAction, refusal);
    // Only BackendApiException is replaced by the generic invalid-code message; other exceptions
    // pass through to _runAction unchanged.
    throw BackendApiException(text.onlineLobbyInvalidRoomCode().toStdString(), std::nullopt,
                              ApiErrorCode::unknown);
  }
}

void OnlineLobbyView::pasteFromClipboard() {
  // pastedRoomCode decides whether the clipboard holds a usable code; for anything else the field
  // is left as it is.
  const std::optional<QString> code =
      OnlineLobbyPresenter::pastedRoomCode(QGuiApplication::clipboard()->text());
  if (!code) return;
  _roomCode = *code;
  // Outside the join step the field may no longer exist. In that case only _roomCode changes, and
  // _buildCodeField shows it the next time it builds the field.
  if (_codeField) {
    _codeField->setText(_roomCode);
    // Puts the caret after the pasted code.
    _codeField->setCursorPosition(int(_roomCode.size()));
  }
}

QCoro::Task<> OnlineLobbyView::exitLobby() {
  QPointer<OnlineLobbyView> self(this);
  if (QPointer<OnlinePvpController> controller = _controller) {
    // Errors from leaveGame are not caught here; they propagate to whoever runs this task.
    QCoro::Task<> leaving = controller->leaveGame();
    co_await std::move(leaving);
  }
  // The pop is skipped when the view was destroyed or stillShown reports it as no longer shown.
  if (!self || !stillShown(self)) co_return;
  if (Navigator* navigator = Navigator::of(this)) navigator->pop();
}

QCoro::Task<> OnlineLobbyView::openSetupEditor() {
  QPointer<OnlineLobbyView> self(this);
  OnlinePvpController* controller = _online();
  Navigator* navigator = Navigator::of(this);
  // Needs a navigator, a lobby and a signed-in user. The local side falls back to player1 when the
  // controller reports none.
  if (!controller || !navigator || !controller->lobby() || !controller->currentUser()) co_return;
  const AppLocalizations text = UiContext::of(this)->localizations();
  const Player side = controller->localSide().value_or(Player::player1);
  // While this is set, _syncSessionNavigation and _maybeAutoOpenSetupEditor do nothing.
  _setupEditorOpen = true;
  // The submitter lives while its editor does.
  auto* submitter = new OnlineSetupSubmitter(
      *controller, controller->lobby()->id, controller->currentUser()->id, side, text, [self] {
        if (self) self->_configureOnlineMatch();
      });
  PositionEditorOptions options;
  options.initialPalettePlayerOverride = side;
  options.singleSidePlayer = side;
  options.submitter = submitter;
  options.submitLabelOverride = text.setupReady();
  options.waitingTitleOverride = text.onlineLobbySetupLockedIn();
  options.waitingBodyOverride = text.onlineLobbyWaitingOpponentLock();
  auto page = makePositionEditorPage(_model, text.armySetupTitle(), false,
                                                   std::move(options));
  // With the page as its Qt parent, the submitter is deleted together with the page.
  submitter->setParent(page.get());
  QCoro::Task<std::optional<QVariant>> editing = navigator->push(std::move(page));
  // Resumes only once the editor page has been popped.
  co_await std::move(editing);
  if (!self) co_return;
  _setupEditorOpen = false;
  if (!_navigatedSessionId) _hideContent = false;
  _scheduleRebuild();
}

bool OnlineLobbyView::_configureOnlineMatch(std::int64_t appliedMoveEvents) {
  OnlinePvpController* controller = _online();
  // Returns false silently while there is no session or user, or while no initial FEN is revealed
  // yet.
  if (!controller || !controller->session() || !controller->currentUser()) return false;
  const std::optional<QString> initialFen = controller->revealedInitialFen();
  if (!initialFen) return false;
  const std::optional<CustomGameSetup> setup = readServerPosition(*initialFen);
  // A FEN that readServerPosition rejects is logged and reported in a dialog, and nothing is
  // configured.
  if (!setup) {
    AppLog::record(AppErrorCode::onlineMovePlay,
                   QStringLiteral("The session's start position is not a game: ") + *initialFen);
    const AppLocalizations text = UiContext::of(this)->localizations();
    runRecorded([&] {
      return showCustomAlertDialog<bool>(
          this, text.onlinePositionRefusedTitle(), text.onlinePositionRefusedBody(),
          {CustomAlertDialogAction<bool>{text.ok(), true, std::nullopt}});
    });
    return false;
  }
  const BackendGameSession& session = *controller->session();
  // Also set here so the resume path, which bypasses _syncSessionNavigation, marks its session as
  // handled too.
  _navigatedSessionId = session.id;
  _model.configureNetworkMatch(
      NetworkMatchSetup::online(
          session.baseSeconds, controller->localSide().value_or(Player::player1),
          controller->currentUser()->id, session.id,
          std::make_shared<OnlineMatchPeer>(_model, *controller, session.id, appliedMoveEvents)),
      false);
  _model.newCustomGame(*setup);
  return true;
}

void OnlineLobbyView::_openMatchScreen() {
  Navigator* navigator = Navigator::of(this);
  if (!navigator) return;
  ChessViewArgs args;
  args.keepSession = true;
  // The push is started but not awaited, so this returns right away.
  runRecorded(
      [&] { return navigator->push(makeGamePage(_model, std::move(args))); });
}

void OnlineLobbyView::_syncSessionNavigation() {
  OnlinePvpController* controller = _online();
  // Nothing happens while the setup editor is open or before a lobby and user exist.
  if (_setupEditorOpen || !controller || !controller->lobby() || !controller->currentUser()) return;
  const std::optional<QString>& started = controller->lobby()->startedGameSessionId;
  // Each started session id is acted on only once.
  if (!started || started == _navigatedSessionId) return;
  if (!OnlineSetupSubmitter::sessionReadyToPlay(*controller)) return;
  // Both are set before the deferred work, so rebuilds in between draw an empty card and do not
  // schedule a second navigation.
  _hideContent = true;
  _navigatedSessionId = started;
  runAfterFrame(this, [self = QPointer<OnlineLobbyView>(this)] {
    if (!self || !stillShown(self)) return;
    if (self->_configureOnlineMatch()) {
      self->_openMatchScreen();
    } else {
      // On failure the lobby is shown again. _navigatedSessionId keeps the failed session id, so
      // that session is not retried automatically.
      self->_hideContent = false;
      self->_scheduleRebuild();
    }
  });
}

void OnlineLobbyView::_maybeAutoOpenSetupEditor() {
  OnlinePvpController* controller = _online();
  if (!controller || !controller->lobby() || _setupEditorOpen) return;
  // _autoOpenedLobbyId is passed in and then set below, which lets the presenter decline a lobby
  // it has already opened the editor for.
  if (!OnlineLobbyPresenter::opensEditorByItself(*controller->lobby(),
                                                 controller->currentUserId(), _autoOpenedLobbyId)) {
    return;
  }
  // Content is hidden at once so the lobby is not drawn before the editor is pushed.
  _hideContent = true;
  _autoOpenedLobbyId = controller->lobby()->id;
  runAfterFrame(this, [self = QPointer<OnlineLobbyView>(this)] {
    if (self && stillShown(self)) runRecorded([self] { return self->openSetupEditor(); });
  });
}

void OnlineLobbyView::_syncLobbyPolling() {
  OnlinePvpController* controller = _online();
  // Without a lobby, polling stops and the remembered inputs are reset, so the next lobby always
  // starts a fresh timer.
  if (!controller || !controller->lobby()) {
    _pollTimer.stop();
    _polledLobbyId.reset();
    _polledHubConnected = _polledSessionActive = false;
    return;
  }
  const QString lobbyId = controller->lobby()->id;
  const bool hub = controller->isSignalRConnected();
  const bool active = controller->session() &&
                      controller->session()->status == BackendGameSession::statusActive;
  // The timer restarts only when the lobby, hub connection or active state changes. Calling start
  // on every rebuild would reset the countdown each time, and a frequently rebuilt screen might
  // then never poll.
  if (_pollTimer.isActive() && _polledLobbyId == lobbyId && _polledHubConnected == hub &&
      _polledSessionActive == active) {
    return;
  }
  _polledLobbyId = lobbyId;
  _polledHubConnected = hub;
  _polledSessionActive = active;
  // The presenter derives the period from the intervals, the hub connection and whether a session
  // is active.
  _pollTimer.start(OnlineLobbyPresenter::pollInterval(_pollIntervals, hub, active));
}

void OnlineLobbyView::_pollTick() {
  QPointer<OnlinePvpController> controller = _controller;
  // A tick is skipped while the controller is busy, and also when the lobby has changed since
  // polling started.
  if (!controller || controller->isBusy() || !controller->lobby() ||
      controller->lobby()->id != _polledLobbyId) {
    return;
  }
  // The controller's own error, if any, drives the banner.
  runRecorded([&] { return controller->refreshLobby(*_polledLobbyId); }, AppErrorCode::lobbyPoll);
}

void OnlineLobbyView::_scheduleRebuild() {
  // Several changes within one frame collapse into a single run of this lambda.
  _rebuildOnce.schedule(this, [this] {
    Navigator* navigator = Navigator::of(this);
    // Under another page only the navigation side runs; the screen is drawn again on top.
    if (navigator && !navigator->isCurrent(this)) {
      _syncLobbyPolling();
      _syncSessionNavigation();
      return;
    }
    rebuild();
  });
}

LanScaffoldParts OnlineLobbyView::_buildParts(bool) {
  // These run before any state is read, because they can set _hideContent and start navigation.
  _syncLobbyPolling();
  _syncSessionNavigation();
  _maybeAutoOpenSetupEditor();
  OnlinePvpController* controller = _online();
  const std::optional<BackendLobby> lobby =
      controller ? controller->lobby() : std::optional<BackendLobby>();
  // Without a lobby there is nothing to hide, so the intro steps are always visible.
  if (!lobby) _hideContent = false;
  if (header()) header()->setVisible(!_hideContent);

  LanScaffoldParts parts;
  if (_hideContent) {
    // A blank card keeps the scaffold's layout intact while the content is hidden.
    parts.stepCard = new QWidget;
    return parts;
  }
  const UiContext& ui = *UiContext::of(this);
  const AppLocalizations& text = ui.localizations();
  _shownStep = OnlineLobbyPresenter::step(lobby, _joinMode);
  QString title;
  switch (_shownStep) {
    case Step::intro: title = text.onlineLobbyPlayWithFriend(); break;
    case Step::join: title = text.onlineLobbyJoinGame(); break;
    case Step::waiting: title = text.onlineLobbyWaitingForOpponent(); break;
    case Step::lobby: title = text.onlineLobbyGameLobby(); break;
  }
  parts.stepCard = new LanStepCard(ui, title, _buildStepContent(_shownStep));
  parts.stepCard->setObjectName(QStringLiteral("online-step-card"));
  parts.showIntroActions = _shownStep == Step::intro;
  // Always built; showIntroActions decides whether the scaffold shows it.
  parts.introActions = _buildIntroActions();
  parts.actionSection = _shownStep == Step::intro ? nullptr : _buildActions(_shownStep);
  if (controller) {
    // The overlay comes from the controller's error or busy state, plus any label set by
    // _runAction or _enter.
    parts.overlayMessage = OnlineLobbyPresenter::overlayMessage(
        text, controller->errorMessage(), controller->errorKind(), controller->isBusy(),
        _busyLabel);
  }
  return parts;
}

QWidget* OnlineLobbyView::_buildStepContent(Step step) {
  const UiContext& ui = *UiContext::of(this);
  const AppLocalizations& text = ui.localizations();
  OnlinePvpController* controller = _online();
  // The waiting and lobby steps read controller->lobby() directly, so both require a controller
  // with a lobby.
  switch (step) {
    case Step::intro:
      return new LanHintCard(ui, text.onlineLobbyPlayWithFriend(),
                             text.onboardingModeOnlineDetails());
    case Step::join:
      return _buildCodeField();
    case Step::waiting: {
      const BackendLobby& lobby = *controller->lobby();
      auto* code = centredLine(ui, lobby.joinCode, 34, primaryTextColor(ui.theme()), QFont::Bold);
      code->setObjectName(QStringLiteral("online-room-code"));
      QFont spaced = code->textFont();
      // Wide letter spacing makes the code easier to read aloud and copy by hand.
      spaced.setLetterSpacing(QFont::AbsoluteSpacing, 6);
      code->setTextFont(spaced);
      return widgetColumn({new LanHintCard(ui, text.onlineLobbyWaitingHintTitle(),
                                           text.onlineLobbyWaitingHintBody(), 2),
                           code, timeControlLine(ui, lobby)},
                          16);
    }
    case Step::lobby: {
      const BackendLobby& lobby = *controller->lobby();
      QList<QWidget*> items;
      for (const BackendLobbyParticipant& participant : lobby.participants) {
        items.append(_buildParticipant(participant));
      }
      const auto [hintTitle, hintBody] =
          OnlineLobbyPresenter::ownSetupHint(text, lobby, controller->currentUserId());
      auto* hint = new LanHintCard(ui, hintTitle, hintBody, 3);
      hint->setObjectName(QStringLiteral("online-own-setup-hint"));
      items.append(hint);
      items.append(timeControlLine(ui, lobby));
      return widgetColumn(items, 12);
    }
  }
  // Reached only for a Step value not listed in the switch.
  return new QWidget;
}

QWidget* OnlineLobbyView::_buildParticipant(const BackendLobbyParticipant& participant) {
  const UiContext& ui = *UiContext::of(this);
  const AppLocalizations& text = ui.localizations();
  const BackendLobby& lobby = *_online()->lobby();
  // The card is "own" when the participant id matches the signed-in user; that decides both the
  // label and the accent border.
  const bool own = participant.userId == _online()->currentUserId();
  auto* card = new ParticipantCard(
      ui, own ? text.onlineLobbyYou() : text.onlineLobbyOpponent(),
      OnlineLobbyPresenter::setupStatus(text,
                                        OnlineLobbyPresenter::ownSetup(lobby, participant.userId)),
      participant.isReady, own);
  card->setObjectName(own ? QStringLiteral("online-participant-own")
                          : QStringLiteral("online-participant-other"));
  return card;
}

QWidget* OnlineLobbyView::_buildCodeField() {
  const UiContext& ui = *UiContext::of(this);
  // The field is recreated on every rebuild. hadFocus carries keyboard focus over from the old
  // field, and _roomCode carries the text.
  const bool hadFocus = _codeField && _codeField->hasFocus();
  auto* label = new TextBlock(ui.localizations().onlineLobbyRoomCode());
  label->setTextFont(ui.font(14, QFont::DemiBold));
  label->setColor(secondaryTextColor(ui.theme()));
  auto* field = new QLineEdit(_roomCode);
  field->setObjectName(QStringLiteral("online-room-code-field"));
  field->setPlaceholderText(QStringLiteral("ABC123"));
  field->setAlignment(Qt::AlignCenter);
  field->setMaxLength(OnlineLobbyPresenter::roomCodeMaxLength);
  styleTextField(*field, ui, 20);
  // textEdited fires only for user edits, not for setText, so the upper-case rewrite below does
  // not re-enter this handler.
  connect(field, &QLineEdit::textEdited, this, [this, field](const QString& typed) {
    // Codes are upper case whatever is typed; the caret stays where it was.
    const int caret = field->cursorPosition();
    const QString upper = typed.toUpper();
    if (upper != typed) {
      field->setText(upper);
      field->setCursorPosition(caret);
    }
    _roomCode = upper;
  });
  connect(field, &QLineEdit::returnPressed, this, [this] {
    // Enter is ignored while the controller is busy, so a join cannot start twice.
    if (_controller && !_controller->isBusy()) runRecorded([this] { return joinRoom(); });
  });
  _codeField = field;
  if (hadFocus) field->setFocus();
  return widgetColumn({label, field}, 8);
}

QWidget* OnlineLobbyView::_buildIntroActions() {
  const AppLocalizations& text = UiContext::of(this)->localizations();
  OnlinePvpController* controller = _online();
  // A missing controller counts as busy. In that case both handlers stay empty.
  const bool busy = !controller || controller->isBusy();
  std::function<void()> create;
  std::function<void()> join;
  if (!busy) {
    create = [this] { runRecorded([this] { return createGame(); }); };
    join = [this] {
      _joinMode = true;
      _roomCode.clear();
      _scheduleRebuild();
    };
  }
  QList<QWidget*> buttons{
      actionButton(QStringLiteral("online-new-game"), text.onlineLobbyNewGame(), create,
                   AppIcons::styledHost()),
      actionButton(QStringLiteral("online-join-with-code"), text.onlineLobbyJoinWithCode(), join,
                   AppIcons::styledGuest())};
  // The way back to the main menu appears only while the controller reports an error kind.
  if (controller && controller->errorKind()) {
    buttons.append(actionButton(QStringLiteral("online-return-to-main-menu"),
                                text.returnToMainMenu(),
                                [this] { runRecorded([this] { return exitLobby(); }); }));
  }
  return new PanelCard(widgetColumn(buttons, 12), 18);
}

QWidget* OnlineLobbyView::_buildActions(Step step) {
  const AppLocalizations& text = UiContext::of(this)->localizations();
  OnlinePvpController* controller = _online();
  const bool busy = !controller || controller->isBusy();
  // Built on demand because each step needs its own button instance.
  const auto mainMenu = [&] {
    return actionButton(QStringLiteral("online-main-menu"), text.mainMenu(),
                        [this] { runRecorded([this] { return exitLobby(); }); });
  };
  QList<QWidget*> buttons;
  switch (step) {
    case Step::intro:
      return nullptr;
    case Step::join: {
      std::function<void()> paste;
      std::function<void()> join;
      if (!busy) {
        paste = [this] { pasteFromClipboard(); };
        join = [this] { runRecorded([this] { return joinRoom(); }); };
      }
      buttons.append(
          actionButton(QStringLiteral("online-paste-code"), text.onlineLobbyPasteCode(), paste));
      buttons.append(
          actionButton(QStringLiteral("online-join-room"), text.onlineLobbyJoinRoom(), join));
      buttons.append(actionButton(QStringLiteral("online-back"), text.back(), [this] {
        _joinMode = false;
        _roomCode.clear();
        _scheduleRebuild();
      }));
      break;
    }
    case Step::waiting: {
      // The code is copied into the lambda so the button still works after the lobby object
      // changes.
      const QString code = controller->lobby()->joinCode;
      buttons.append(actionButton(QStringLiteral("online-copy-code"), text.onlineLobbyCopyCode(),
                                  [code] { QGuiApplication::clipboard()->setText(code); }));
      buttons.append(mainMenu());
      break;
    }
    case Step::lobby: {
      const BackendLobby& lobby = *controller->lobby();
      const std::optional<QString> userId = controller->currentUserId();
      // The presenter decides from the lobby, the user and the busy state whether each lobby
      // button appears.
      if (OnlineLobbyPresenter::showsSetupButton(lobby, userId, busy)) {
        buttons.append(actionButton(
            QStringLiteral("online-setup-army"),
            OnlineLobbyPresenter::setupButtonLabel(text, lobby, userId),
            [this] { runRecorded([this] { return openSetupEditor(); }); }));
      }
      if (OnlineLobbyPresenter::showsMarkReady(lobby, userId, busy)) {
        // The lobby id is copied so the action marks the lobby that was shown, even if the
        // controller's lobby changes before the click.
        const QString lobbyId = lobby.id;
        buttons.append(actionButton(
            QStringLiteral("online-mark-ready"), text.onlineLobbyMarkReady(), [this, lobbyId] {
              runRecorded([this, lobbyId] {
                return _runAction(UiContext::of(this)->localizations().onlineLobbyLockingIn(),
                                  [controller = _controller, lobbyId]() -> QCoro::Task<> {
                                    if (!controller) co_return;
                                    QCoro::Task<BackendLobby> marking =
                                        controller->markReady(lobbyId);
                                    co_await std::move(marking);
                                  });
              });
            }));
      }
      buttons.append(mainMenu());
      break;
    }
  }
  QWidget* stack = widgetColumn(buttons, 10);
  stack->setObjectName(QStringLiteral("online-action-stack"));
  return stack;
}

}  // namespace zorvathan
