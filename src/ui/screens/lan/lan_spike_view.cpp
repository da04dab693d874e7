/*
 * Runs the LAN play screen. It owns a LanSessionController and a LanFlowLocalState, and rebuilds
 * its step card and actions when either changes or the navigator's current page changes. Before
 * each build it runs side effects on the raw session state: it opens the match, opens the guest's
 * hidden-setup editor, pops that editor when the other player is gone, and joins the first host it
 * discovers. The pages it pushes, the editor and the game, are kept in _setupEditor and
 * _matchPage. That way a match can replace an editor on top, and a launch made while a game page
 * exists opens no second game.
 */
#include "ui/screens/lan/lan_spike_view.h"

#include <QVBoxLayout>

#include "core/game/app_model.h"
#include "core/lan/avahi_lan_mdns.h"
#include "core/lan/lan_session_controller.h"
#include "core/persistence/game_state_storage.h"
#include "core/platform/recorded_task.h"
#include "l10n/app_localizations.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/layout_helpers.h"
#include "ui/kit/rounded_button.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/text_block.h"
#include "ui/screens/lan/lan_flow_local_state.h"
#include "ui/screens/lan/lan_hidden_setup_submitter.h"
#include "ui/shell/navigator.h"
#include "ui/shell/screen_pages.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

// The default wiring uses the Avahi mDNS backend and default timings; the second constructor takes
// both from outside.
LanSpikeView::LanSpikeView(AppModel& model, QWidget* parent)
    : LanSpikeView(model, std::make_shared<AvahiLanMdns>(), LanTimings{}, parent) {}

LanSpikeView::LanSpikeView(AppModel& model, std::shared_ptr<LanMdns> mdns, LanTimings timings,
                           QWidget* parent)
    : LanViewScaffold([](const AppLocalizations& text) { return text.localNetwork(); }, parent),
      _model(model),
      _session(new LanSessionController(std::move(mdns), timings, this)),
      _local(new LanFlowLocalState(this)) {
  setObjectName(QStringLiteral("lanSpikeView"));
  _session->bindAppModel(model);
  setPartsBuilder([this](bool wide) { return _buildParts(wide); });
  // Back navigation is allowed only while the presenter does not call for leaving to the main
  // menu; in that case exits go through exitToMainMenu, which resets the session first.
  setCanPop([this] {
    return !LanFlowPresenter::shouldExitToMainMenu(_local->joinFlowStarted(), _session->state());
  });
  setOnExitRequested([this] { return exitToMainMenu(); });
  // Both sources only schedule a rebuild. Under another page, that scheduled work runs just the
  // side effects.
  connect(_session, &LanSessionController::stateChanged, this, &LanSpikeView::_scheduleRebuild);
  connect(_local, &LanFlowLocalState::changed, this, &LanSpikeView::_scheduleRebuild);
  // Back on top after another page (the game, the editor): draw what changed meanwhile.
  runAfterFrame(this, [this] {
    // The navigator is looked up a frame later, not in the constructor; if none is found then,
    // page changes never trigger a rebuild.
    if (Navigator* navigator = Navigator::of(this)) {
      connect(navigator, &Navigator::currentChanged, this, &LanSpikeView::_scheduleRebuild);
    }
  });
}

LanSpikeView::~LanSpikeView() {
  // Disconnecting first means no state change raised during dispose reaches _scheduleRebuild on a
  // view being destroyed.
  disconnect(_session, nullptr, this, nullptr);
  _session->dispose();
}

QString LanSpikeView::_hostDisplayName() const {
  // A blank or whitespace-only name falls back to the localized default; for example "  " trims to
  // empty.
  const QString name = _local->hostName().trimmed();
  return name.isEmpty() ? UiContext::of(this)->localizations().lanDefaultHostName() : name;
}

QString LanSpikeView::_guestName() const {
  const QString name = _local->guestName().trimmed();
  return name.isEmpty() ? UiContext::of(this)->localizations().lanGuest() : name;
}

QCoro::Task<> LanSpikeView::startHosting() {
  QCoro::Task<> hosting = _session->startHosting(_hostDisplayName());
  co_await std::move(hosting);
}

QCoro::Task<> LanSpikeView::startJoin() {
  // The join flow is marked before discovery starts, so the guest steps show while discovery is
  // still being set up.
  _local->startGuestJoin();
  QCoro::Task<> searching = _session->startDiscovery();
  co_await std::move(searching);
}

QCoro::Task<> LanSpikeView::restartDiscovery() {
  // Forgetting the auto-join target lets the new search join its first host automatically, even
  // the same host as before.
  _local->restartGuestDiscovery();
  QCoro::Task<> searching = _session->startDiscovery();
  co_await std::move(searching);
}

QCoro::Task<> LanSpikeView::beginHiddenSetup() {
  QPointer<LanSpikeView> self(this);
  QCoro::Task<> beginning = _session->beginHiddenCustomSetup();
  co_await std::move(beginning);
  // The view may be gone after the await, or the session may not have entered the hidden setup; in
  // either case no editor opens.
  if (!self || !_session->state().customSetupActive) co_return;
  // The host always edits player1's half; the guest's editor opens for player2 from
  // _handleHiddenSetupLaunch.
  QCoro::Task<> editing = openHiddenSetupEditor(Player::player1);
  co_await std::move(editing);
}

QCoro::Task<> LanSpikeView::openHiddenSetupEditor(Player side) {
  QPointer<LanSpikeView> self(this);
  Navigator* navigator = Navigator::of(this);
  if (!navigator) co_return;
  const AppLocalizations& text = UiContext::of(this)->localizations();
  // The submitter lives while its editor does.
  auto* submitter = new LanHiddenSetupSubmitter(*_session, side, this);
  // The palette and the single editable side are both set to this side. The submit and waiting
  // texts come from the LAN strings, and the waiting body names the other player.
  PositionEditorOptions options;
  options.initialPalettePlayerOverride = side;
  options.singleSidePlayer = side;
  options.submitter = submitter;
  options.submitLabelOverride = text.setupReady();
  options.waitingTitleOverride = text.lanHiddenSetupLocked();
  options.waitingBodyOverride = side == Player::player1 ? text.lanYourSetupLockedWaitingGuest()
                                                        : text.lanYourSetupLockedWaitingHost();
  auto page = makePositionEditorPage(_model, text.armySetupTitle(), false,
                                                   std::move(options));
  submitter->setParent(page.get());
  // Kept so that a match launch can replace this editor and _closeSetupEditorWithoutPeer can pop
  // it.
  _setupEditor = page.get();
  // The submitter sends the setup and the editor waits for the match, which this screen opens
  // in the editor's place; the route ends without a result.
  QCoro::Task<std::optional<QVariant>> editing = navigator->push(std::move(page));
  co_await std::move(editing);
  // Once the editor route ends, any match launch not yet claimed is handled, unless the view was
  // destroyed meanwhile.
  if (self) _handleMatchLaunch();
}

QCoro::Task<> LanSpikeView::exitToMainMenu() {
  QPointer<LanSpikeView> self(this);
  // Both pointers are checked after the await, since the view or the model may be destroyed while
  // the session resets.
  QPointer<AppModel> model(&_model);
  QCoro::Task<> resetting = _session->reset();
  co_await std::move(resetting);
  // Only a LAN network match is cleared; any other kind of network match is left in place.
  if (model && model->networkMatch().isLan()) model->clearNetworkMatch(false);
  // A view that is gone or no longer shown does not send the navigator home.
  if (!self || !stillShown(self)) co_return;
  if (Navigator* navigator = Navigator::of(this)) navigator->replaceAllByHome();
}

void LanSpikeView::_scheduleRebuild() {
  _rebuildOnce.schedule(this, [this] {
    // Under another page only the side effects run (a launch opens the game over everything);
    // the screen is drawn again when it is back on top.
    Navigator* navigator = Navigator::of(this);
    if (navigator && !navigator->isCurrent(this)) {
      _runSideEffects();
      return;
    }
    rebuild();
  });
}

LanScaffoldParts LanSpikeView::_buildParts(bool) {
  const UiContext& ui = *UiContext::of(this);
  // Runs on every build, but fills in the names only the first time.
  _local->applyLocalizedDefaults(ui.localizations());
  _session->bindAppModel(_model);
  // The step content and buttons are built from this presenter-adjusted state, which takes in the
  // local launch ids. The side effects below read the raw session state.
  const LanSessionState shown = LanFlowPresenter::displayedState(
      _session->state(), _local->handledHiddenSetupLaunchId(),
      _local->openHiddenSetupEditorLaunchId());
  // Side effects run on each build as well as from _scheduleRebuild under another page. Each one
  // checks its own guards, so running them again on an unchanged state opens nothing twice.
  _runSideEffects();

  LanScaffoldParts parts;
  parts.stepCard = new LanStepCard(
      ui, LanFlowPresenter::stepTitle(ui.localizations(), _local->joinFlowStarted(), shown),
      _buildStepContent(ui, shown));
  parts.stepCard->setObjectName(QStringLiteral("lan-step-card"));
  parts.actionSection = _buildActionSection(ui, shown);
  parts.showIntroActions = LanFlowPresenter::showsIntroActions(_local->joinFlowStarted(), shown);
  parts.introActions = _buildIntroActions(ui);
  parts.overlayMessage = LanFlowPresenter::overlayMessage(ui.localizations(), shown);
  return parts;
}

// Picks the step card's body by role and phase. A host gets its info lines and, during a hidden
// setup, the lock status. A guest gets the start cards before joining, then the setup status or
// found games during a hidden setup, and otherwise a join hint.
QWidget* LanSpikeView::_buildStepContent(const UiContext& ui, const LanSessionState& shown) {
  const AppLocalizations& text = ui.localizations();
  const bool connected = shown.status == LanSessionStatus::connected;
  if (shown.isHost) {
    QList<QWidget*> items;
    items.append(new LanInfoLine(ui, text.lanYou(), shown.hostName.value_or(QStringLiteral("-"))));
    items.append(
        new LanInfoLine(ui, text.lanOpponent(), shown.guestName.value_or(text.lanWaitingForPlayer())));
    items.append(connected ? new LanHintCard(ui, text.lanPlayerConnected(), text.lanHostConnectedBody(), 3)
                           : new LanHintCard(ui, text.lanWaitingForPlayer(), text.lanHostWaitingBody(), 3));
    if (shown.customSetupActive) {
      const auto lockText = [&](bool locked) {
        return locked ? text.lanLocked() : text.lanNotLockedYet();
      };
      auto* status = new LanHintCard(
          ui, text.lanHiddenSetupStatus(),
          text.lanYouLockedStatus(lockText(shown.hostCustomSetupLocked)) + QLatin1Char('\n') +
              text.lanOpponentLockedStatus(lockText(shown.guestCustomSetupLocked)),
          3);
      status->setObjectName(QStringLiteral("lan-hidden-setup-status"));
      items.append(status);
    }
    return widgetColumn(items, 12);
  }
  // A guest who has not chosen to join yet sees only the start-here and network-checklist cards.
  if (!_local->joinFlowStarted()) {
    return widgetColumn(
        {new LanHintCard(ui, text.lanStartHere(), text.lanStartHereBody(), 4),
         new LanHintCard(ui, text.lanNetworkChecklistTitle(), text.lanNetworkChecklistBody(), 5)},
        12);
  }
  if (shown.customSetupActive) {
    // If the guest is not connected during a hidden setup, it goes back to the list of discovered
    // hosts.
    if (!connected) return _buildFoundGames(ui, shown);
    auto* status = new LanHintCard(
        ui, text.lanHiddenSetupStatus(),
        text.lanOpponentLockedStatus(shown.hostCustomSetupLocked ? text.lanLocked()
                                                                 : text.lanPreparing()) +
            QLatin1Char('\n') +
            text.lanYouLockedStatus(shown.guestCustomSetupLocked ? text.lanLocked()
                                                                 : text.lanYourSetupNotLockedYet()));
    status->setObjectName(QStringLiteral("lan-hidden-setup-status"));
    return status;
  }
  // Example: connecting gives the connecting helper text, while discovering or any other status
  // that is not connected gives the searching text.
  const QString body = connected ? text.lanGuestConnectedHelper()
                       : shown.status == LanSessionStatus::connecting ? text.lanConnectingHelper()
                                                                      : text.lanSearchingForGames();
  return new LanHintCard(ui, text.lanJoinGame(), body, 3);
}

// Lists each discovered host with its name, endpoint and a join button; with no hosts it shows a
// searching hint and an empty-state line.
QWidget* LanSpikeView::_buildFoundGames(const UiContext& ui, const LanSessionState& shown) {
  const AppLocalizations& text = ui.localizations();
  const bool none = shown.discoveredServices.empty();
  QList<QWidget*> items{new LanHintCard(
      ui, text.lanFindHost(), none ? text.lanSearchingForGames() : text.lanChooseGameToJoin(), 3)};
  if (none) {
    auto* empty = new TextBlock(text.lanNoGamesFoundYet());
    empty->setTextFont(ui.font(15));
    empty->setColor(secondaryTextColor(ui.theme()));
    items.append(empty);
  }
  for (std::size_t i = 0; i < shown.discoveredServices.size(); ++i) {
    // Copied, so each join button's lambda holds its own service whatever later state updates do
    // to the list.
    const LanDiscoveredService service = shown.discoveredServices[i];
    auto* row = new QWidget;
    // Row and button names carry the list index, for example lan-found-game-0 and
    // lan-join-this-game-0 for the first host.
    row->setObjectName(QStringLiteral("lan-found-game-%1").arg(i));
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* name = new TextBlock(service.name);
    name->setTextFont(ui.font(16, QFont::DemiBold));
    name->setColor(primaryTextColor(ui.theme()));
    auto* endpoint = new TextBlock(service.endpointLabel());
    endpoint->setTextFont(ui.font(14));
    endpoint->setColor(secondaryTextColor(ui.theme()));
    layout->addWidget(name);
    layout->addWidget(endpoint);
    layout->addWidget(actionButton(QStringLiteral("lan-join-this-game-%1").arg(i),
                                   text.lanJoinThisGame(), [this, service] {
                                     runRecorded([this, service] {
                                       // The guest name is read when the button is pressed, not
                                       // when the row was built.
                                       return _session->connectToService(service, _guestName());
                                     });
                                   }));
    items.append(row);
  }
  return widgetColumn(items, 12);
}

QWidget* LanSpikeView::_buildActionSection(const UiContext& ui, const LanSessionState& shown) {
  const AppLocalizations& text = ui.localizations();
  const bool connected = shown.status == LanSessionStatus::connected;
  QList<QWidget*> buttons;
  const auto mainMenu = [&] {
    return actionButton(QStringLiteral("lan-action-main-menu"), text.mainMenu(),
                        [this] { runRecorded([this] { return exitToMainMenu(); }); });
  };
  // A refused hidden setup leaves the session in error with both players still there.
  const bool setupRefused = shown.status == LanSessionStatus::error && !shown.errorKind &&
                            shown.customSetupActive;
  // This stays true after a refusal, so each side can reopen its editor while both players are
  // still there.
  const bool inHiddenSetup = shown.customSetupActive && (connected || setupRefused);
  const auto openHiddenSetup = [&](Player side) {
    return actionButton(QStringLiteral("lan-action-open-hidden-setup"), text.lanOpenMyHiddenSetup(),
                        [this, side] { runRecorded([this, side] { return openHiddenSetupEditor(side); }); },
                        side == Player::player2 ? AppIcons::styledLockIn() : nullptr);
  };
  if (shown.isHost) {
    // Starting a match is offered only to a connected host that is not already in a hidden setup.
    if (connected && !shown.customSetupActive) {
      buttons.append(actionButton(QStringLiteral("lan-action-start-standard"),
                                  text.lanStartStandardMatch(), [this] {
                                    runRecorded([this] { return _session->startStandardMatch(); });
                                  }));
      buttons.append(actionButton(QStringLiteral("lan-action-start-hidden"),
                                  text.lanStartHiddenCustomSetup(),
                                  [this] { runRecorded([this] { return beginHiddenSetup(); }); }));
    }
    // The host's editor button goes away once the host's half is locked.
    if (inHiddenSetup && !shown.hostCustomSetupLocked) {
      buttons.append(openHiddenSetup(Player::player1));
    }
    // Create game shows when the host is neither connected nor hosting, unless a setup was
    // refused. An example is after an error that was not a refusal.
    if (!connected && shown.status != LanSessionStatus::hosting && !setupRefused) {
      buttons.append(actionButton(QStringLiteral("lan-action-create-game"), text.lanCreateGame(),
                                  [this] { runRecorded([this] { return startHosting(); }); }));
    }
    buttons.append(mainMenu());
  } else if (inHiddenSetup) {
    if (!shown.guestCustomSetupLocked) buttons.append(openHiddenSetup(Player::player2));
    buttons.append(mainMenu());
  } else if (_local->joinFlowStarted()) {
    // While connecting or connected, neither reconnect nor search again is offered as an action.
    // Search again still shows, but with no action attached.
    const bool busy = shown.status == LanSessionStatus::connecting || connected;
    // Reconnect is also hidden during discovery and whenever the state says it cannot reconnect.
    if (shown.canReconnect() && !busy && shown.status != LanSessionStatus::discovering) {
      buttons.append(actionButton(QStringLiteral("lan-action-reconnect"), text.lanReconnectToHost(),
                                  [this] {
                                    runRecorded([this] { return _session->reconnectToLastHost(); });
                                  }));
    }
    std::function<void()> searchAgain;
    if (!busy) searchAgain = [this] { runRecorded([this] { return restartDiscovery(); }); };
    buttons.append(
        actionButton(QStringLiteral("lan-action-search-again"), text.lanSearchAgain(), searchAgain));
    buttons.append(mainMenu());
  } else {
    // A guest who has not started joining gets no action section at all.
    return nullptr;
  }
  QWidget* stack = widgetColumn(buttons, 12);
  stack->setObjectName(QStringLiteral("lan-action-stack"));
  return stack;
}

// Create starts hosting, and join marks the guest flow and starts discovery.
QWidget* LanSpikeView::_buildIntroActions(const UiContext& ui) {
  const AppLocalizations& text = ui.localizations();
  auto* create = actionButton(QStringLiteral("lan-intro-create-game"), text.lanCreateGame(),
                              [this] { runRecorded([this] { return startHosting(); }); },
                              AppIcons::styledHost());
  auto* join = actionButton(QStringLiteral("lan-intro-join-game"), text.lanJoinGame(),
                            [this] { runRecorded([this] { return startJoin(); }); },
                            AppIcons::styledGuest());
  return new PanelCard(widgetColumn({create, join}, 12), 18);
}

void LanSpikeView::_runSideEffects() {
  _handleMatchLaunch();
  _handleHiddenSetupLaunch();
  _closeSetupEditorWithoutPeer();
  _maybeAutoJoinDiscoveredHost();
}

// Pops the hidden-setup editor when the session is neither connected nor in the error left by a
// refused setup; a missing errorKind marks that refusal case.
void LanSpikeView::_closeSetupEditorWithoutPeer() {
  const LanSessionState& state = _session->state();
  // A refused setup leaves the players together; any other change means the other player left
  // and no match can come, so the editor gives way to this screen and the session as it is.
  const bool together = state.status == LanSessionStatus::connected ||
                        (state.status == LanSessionStatus::error && !state.errorKind);
  if (!_setupEditor || together) return;
  Navigator* navigator = Navigator::of(this);
  // Pops only while the editor is the top page, so a game page opened over it is never popped
  // here.
  if (navigator && navigator->isCurrent(_setupEditor)) navigator->pop();
}

void LanSpikeView::_handleHiddenSetupLaunch() {
  Navigator* navigator = Navigator::of(this);
  // Under another page (the editor, the game) the launch waits until this screen is on top.
  if (!navigator || !navigator->isCurrent(this)) return;
  const LanSessionState& state = _session->state();
  const int launch = state.hiddenSetupLaunchId;
  // Only a guest in an active hidden setup whose half is not locked opens the editor, and only for
  // a launch id above the last handled one. Example: with 2 handled, launch 2 returns and launch 3
  // goes on.
  if (launch <= _local->handledHiddenSetupLaunchId() || state.isHost || !state.customSetupActive ||
      state.guestCustomSetupLocked) {
    return;
  }
  // Both marks are set before the editor opens. The handled id stops a rebuild in between from
  // opening it twice, and the open id feeds displayedState.
  _local->markHiddenSetupLaunchHandled(launch);
  _local->markGuestHiddenSetupEditorOpening(launch);
  // Deferred by a frame and guarded by a QPointer, since the view can be destroyed before it runs.
  runAfterFrame(this, [self = QPointer<LanSpikeView>(this), launch] {
    if (!self) return;
    runRecorded([self, launch]() -> QCoro::Task<> {
      if (!self) co_return;
      try {
        QCoro::Task<> editing = self->openHiddenSetupEditor(Player::player2);
        co_await std::move(editing);
      } catch (...) {
        // On failure the open mark is cleared as well, then the error is rethrown to runRecorded.
        if (self) self->_local->markGuestHiddenSetupEditorClosed(launch);
        throw;
      }
      // Closed, whichever way it went, so that the next launch opens it again.
      if (self) self->_local->markGuestHiddenSetupEditorClosed(launch);
    });
  });
}

void LanSpikeView::_handleMatchLaunch() {
  const LanSessionState& state = _session->state();
  // The claim comes before the _matchPage check, so a launch made while a game page exists is used
  // up and never opens later.
  if (!_local->claimLaunchNavigation(state.standardMatchLaunchId)) return;
  // The guest's match launches twice, by the host's first snapshot and by its start message:
  // the game screen opened for the first one goes on showing it.
  if (_matchPage) return;
  std::optional<CustomGameSetup> setup;
  if (state.launchCustomSetup) {
    // The launch's custom setup arrives as a serialized string; without one the game page gets no
    // custom setup.
    setup = GameStateStorage::deserializeCustomSetup(state.launchCustomSetup->toStdString());
  }
  runAfterFrame(this, [self = QPointer<LanSpikeView>(this), setup] {
    // Opened a frame later, and only while this view still exists and is shown.
    if (self && stillShown(self)) self->_openMatch(setup);
  });
}

void LanSpikeView::_openMatch(std::optional<CustomGameSetup> setup) {
  Navigator* navigator = Navigator::of(this);
  if (!navigator) return;
  ChessViewArgs args;
  args.customSetup = std::move(setup);
  args.keepSession = true;
  auto page = makeGamePage(_model, std::move(args));
  // Set before navigating, so a launch handled meanwhile sees that a game page exists.
  _matchPage = page.get();
  // A hidden-setup editor on top gives way to its match.
  if (_setupEditor && navigator->isCurrent(_setupEditor)) {
    runRecorded([&] { return navigator->replaceTop(std::move(page)); });
    return;
  }
  // Otherwise the game goes on top of whatever page is current.
  runRecorded([&] { return navigator->push(std::move(page)); });
}

void LanSpikeView::_maybeAutoJoinDiscoveredHost() {
  const LanSessionState& state = _session->state();
  // Auto-join applies only to a guest that chose to join, while it is still discovering and has
  // found at least one host.
  if (!_local->joinFlowStarted() || state.isHost || state.status != LanSessionStatus::discovering ||
      state.discoveredServices.empty()) {
    return;
  }
  const LanDiscoveredService first = state.discoveredServices.front();
  // The first host listed is tried once. The same id is not tried again until startGuestJoin or
  // restartGuestDiscovery clears it, or a different host comes first in the list.
  if (_local->autoJoinServiceId() == first.id) return;
  _local->setAutoJoinServiceId(first.id);
  runAfterFrame(this, [self = QPointer<LanSpikeView>(this), first] {
    if (!self) return;
    runRecorded([self, first]() -> QCoro::Task<> {
      if (!self) co_return;
      // The guest name is read when the join runs, a frame after the host was found.
      QCoro::Task<> joining = self->_session->connectToService(first, self->_guestName());
      co_await std::move(joining);
    });
  });
}

}  // namespace zorvathan
