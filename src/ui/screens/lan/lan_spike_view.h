#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <memory>
#include <optional>

#include "core/lan/lan_mdns.h"
#include "core/lan/lan_timings.h"
#include "rules/custom_game_setup.h"
#include "rules/player.h"
#include "ui/kit/lan_view_scaffold.h"
#include "ui/shell/after_frame.h"

namespace zorvathan {

class AppModel;
class LanFlowLocalState;
class LanSessionController;
class UiContext;

// The screen behind the main menu's local-network entry. One device creates a game and waits,
// the other searches the network and joins the first game it finds; in the lobby the host
// starts a standard match or a hidden setup, in which each player arranges an army in the
// position editor, and each launched match opens the game screen on top of this one, once. The screen owns the LAN session of its visit: it makes one LanSessionController and
// disposes it when it goes, which also ends the model's LAN match.
class LanSpikeView : public LanViewScaffold {
  Q_OBJECT

 public:
  // Discovery through the system's Avahi daemon.
  explicit LanSpikeView(AppModel& model, QWidget* parent = nullptr);
  LanSpikeView(AppModel& model, std::shared_ptr<LanMdns> mdns, LanTimings timings,
               QWidget* parent = nullptr);
  ~LanSpikeView() override;

  LanSessionController& session() const { return *_session; }
  LanFlowLocalState& localState() const { return *_local; }

  // The screen's actions, as its buttons run them.
  QCoro::Task<> startHosting();
  QCoro::Task<> startJoin();
  QCoro::Task<> restartDiscovery();
  QCoro::Task<> exitToMainMenu();
  // Host: opens the hidden-setup phase and the host's editor.
  QCoro::Task<> beginHiddenSetup();
  // Opens the position editor on `side`'s half; the setup goes to the session from there.
  QCoro::Task<> openHiddenSetupEditor(Player side);

 private:
  void _scheduleRebuild();
  LanScaffoldParts _buildParts(bool wide);
  QWidget* _buildStepContent(const UiContext& ui, const LanSessionState& shown);
  QWidget* _buildActionSection(const UiContext& ui, const LanSessionState& shown);
  QWidget* _buildIntroActions(const UiContext& ui);
  QWidget* _buildFoundGames(const UiContext& ui, const LanSessionState& shown);
  void _runSideEffects();
  void _handleMatchLaunch();
  void _maybeAutoJoinDiscoveredHost();
  void _handleHiddenSetupLaunch();
  void _closeSetupEditorWithoutPeer();
  void _openMatch(std::optional<CustomGameSetup> setup);
  QString _hostDisplayName() const;
  QString _guestName() const;
  // Runs an action of a button; its failure goes to the error log.

  AppModel& _model;
  LanSessionController* _session;
  LanFlowLocalState* _local;
  QPointer<QWidget> _matchPage;
  QPointer<QWidget> _setupEditor;
  AfterFrameOnce _rebuildOnce;
};

}  // namespace zorvathan
