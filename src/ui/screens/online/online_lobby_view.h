#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

#include "core/online/backend_records.h"
#include "core/online/online_pvp_controller.h"
#include "rules/player.h"
#include "ui/kit/lan_view_scaffold.h"
#include "ui/screens/online/online_lobby_presenter.h"
#include "ui/shell/after_frame.h"

class QLineEdit;

namespace zorvathan {

class AppModel;


// The online lobby: a private room made with a time control and shared by its code, joined by
// the other player with that code, both armies arranged in the position editor (which opens by
// itself once both players are in) and locked in; when the server has started the session with
// both armies revealed, the game screen opens. On entry it offers to return to an unfinished
// online game. All traffic goes through the shell's online controller; every way out leaves the
// game on the server first.
class OnlineLobbyView : public LanViewScaffold {
  Q_OBJECT

 public:
  explicit OnlineLobbyView(AppModel& model, QWidget* parent = nullptr);
  OnlineLobbyView(AppModel& model, OnlineLobbyPresenter::PollIntervals pollIntervals,
                  QWidget* parent = nullptr);

  OnlineLobbyPresenter::Step shownStep() const { return _shownStep; }
  // The lobby refresh period running now; none without a lobby.
  std::optional<std::chrono::milliseconds> pollInterval() const;

  // The screen's actions, as its buttons run them.
  QCoro::Task<> createGame();
  QCoro::Task<> joinRoom();
  void pasteFromClipboard();
  QCoro::Task<> openSetupEditor();
  QCoro::Task<> exitLobby();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  OnlinePvpController* _online() const { return _controller.data(); }
  QCoro::Task<> _enter();
  QCoro::Task<> _maybeOfferResume();
  // Runs a button's request under its banner label; a failure is told in a dialog.
  QCoro::Task<> _runAction(QString label, std::function<QCoro::Task<>()> action);
  QCoro::Task<> _joinWithCode(QString code);

  void _scheduleRebuild();
  LanScaffoldParts _buildParts(bool wide);
  QWidget* _buildStepContent(OnlineLobbyPresenter::Step step);
  QWidget* _buildActions(OnlineLobbyPresenter::Step step);
  QWidget* _buildIntroActions();
  QWidget* _buildCodeField();
  QWidget* _buildParticipant(const BackendLobbyParticipant& participant);

  void _syncLobbyPolling();
  void _pollTick();
  void _syncSessionNavigation();
  void _maybeAutoOpenSetupEditor();
  // Sets up AppModel's match from the controller's session and starts its board; false when
  // the session cannot be played. `appliedMoveEvents`: the session's move events to count as on
  // the board already.
  bool _configureOnlineMatch(std::int64_t appliedMoveEvents = 0);
  void _openMatchScreen();

  AppModel& _model;
  OnlineLobbyPresenter::PollIntervals _pollIntervals;
  QPointer<OnlinePvpController> _controller;
  AfterFrameOnce _rebuildOnce;
  OnlineLobbyPresenter::Step _shownStep = OnlineLobbyPresenter::Step::intro;
  QString _roomCode;
  QPointer<QLineEdit> _codeField;
  QTimer _pollTimer;
  std::optional<QString> _polledLobbyId;
  bool _polledHubConnected = false;
  bool _polledSessionActive = false;
  std::optional<QString> _navigatedSessionId;
  std::optional<QString> _autoOpenedLobbyId;
  bool _entryStarted = false;
  bool _joinMode = false;
  std::optional<QString> _busyLabel;
  bool _setupEditorOpen = false;
  bool _hideContent = false;
};

}  // namespace zorvathan
