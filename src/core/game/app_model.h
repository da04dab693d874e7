#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/engine_binding/engine_gateway.h"
#include "core/game/app_model_state.h"
#include "core/game/app_model_timings.h"
#include "core/game/game_session_controller.h"
#include "core/game/network_match_state.h"
#include "core/game/timer_service.h"
#include "core/persistence/state_map_codecs.h"
#include "core/platform/audio_service.h"
#include "core/platform/screen_awake_service.h"
#include "core/settings/user_preferences.h"
#include "rules/custom_game_setup.h"
#include "rules/game_end_reason.h"

class QTimer;

namespace zorvathan {

class ChessBoard;
class GameAutosave;
class GameController;

// What AppModel runs on; each part left empty takes its default.
struct AppModelServices {
  // None: every engine request answers unavailable.
  std::unique_ptr<EngineGateway> engine = nullptr;
  // None: sounds are silent (the multimedia back end is handed in by the window).
  std::shared_ptr<AudioBackend> audioBackend = nullptr;
  // None: the session bus's screen saver.
  std::unique_ptr<ScreenAwakeController> screenAwakeController = nullptr;
  // Off: the engine waits for allowEngineStart (a window lets it start once its first screen is
  // drawn: setting up its tables takes memory and processor time the first screen needs).
  bool engineStartsWithModel = true;
  AppModelTimings timings = {};
};

// The application's state hub: game mode and sides, pause and result flags, the match records
// and the services of the running game. One lives as long as the window. Its operations are
// grouped by concern over several source files (state, lifecycle, gameplay, draw rules, engine,
// persistence, end of game here).
class AppModel : public QObject {
  Q_OBJECT

 public:
  // Without a gateway the model has no engine: every engine request answers unavailable.
  explicit AppModel(std::unique_ptr<EngineGateway> engine = nullptr, QObject* parent = nullptr);
  explicit AppModel(AppModelServices services, QObject* parent = nullptr);
  ~AppModel() override;

  // The state records, read-only: they change through the operations below.
  const NetworkMatchState& networkMatch() const { return _match; }
  const EngineState& engineState() const { return _engineState; }
  std::int64_t playerCount() const { return _playerCount; }
  Player selectedSide() const { return _selectedSide; }
  Player playerSide() const { return _playerSide; }
  bool gamePaused() const { return _gamePaused; }
  bool finishedGameLocked() const { return _finishedGameLocked; }
  bool restoredSession() const { return _restoredSession; }
  bool restoredFinishedGame() const { return _restoredFinishedGame; }
  bool importedGame() const { return _importedGame; }
  const std::optional<QString>& librarySaveId() const { return _librarySaveId; }
  const std::optional<QString>& librarySaveName() const { return _librarySaveName; }
  bool engineInitialized() const { return _engineInitialized; }
  // Raised each time the main menu's statistics were stored anew.
  std::int64_t mainMenuStatsVersion() const { return _mainMenuStatsVersion; }
  // The user's settings, loaded before the model counts as initialised; changed through the
  // settings operations below.
  const UserPreferences& preferences() const { return _preferences; }

  TimerService& timers() { return *_timers; }
  GameSessionController& gameSession() { return *_gameSession; }
  const GameSessionController& gameSession() const { return *_gameSession; }
  GameController* gameController() const;
  const std::optional<CustomGameSetup>& customSetup() const { return _customSetup; }
  bool initialized() const { return _initialized; }
  // Starts the engine now if the preferences are loaded, else as soon as they are. A game that
  // needs the engine earlier starts it itself.
  void allowEngineStart();
  bool disposed() const { return _disposed; }
  EngineGateway* engine() const { return _engine.get(); }
  const AudioService& audio() const { return *_audio; }

  // Notification; silent after dispose.
  void notifyListeners();
  // Lets the listeners of the game status refresh after the board changed.
  void update();
  void dispose();

  // Derived questions.
  bool isGameFinished() const;
  bool isPaused() const { return _gamePaused || _engineState.paused; }
  Player aiTurn() const;
  bool isAIsTurn() const;
  bool shouldAutoRunEngine() const;
  bool isSharedDeviceGame() const;
  bool canAcceptLocalBoardInput() const;
  bool isBoardInverted() const;
  bool shouldCelebrateGameResult() const;
  bool hasLanConnectionIssue() const;
  bool canLocalPlayerPauseNetworkMatch() const;
  int timeLimit() const { return _timers->timeLimit(); }
  const AppTheme& theme() const { return _preferences.theme(); }
  int themeIndex() const { return _preferences.themeIndex(); }
  const BoardTheme& boardTheme() const { return _preferences.boardTheme(); }
  int boardThemeIndex() const { return _preferences.boardThemeIndex(); }
  int pieceThemeIndex() const { return _preferences.pieceThemeIndex(); }
  std::optional<QLocale> locale() const { return _preferences.locale(); }

  // Settings, kept in the preferences.
  QCoro::Task<> setTheme(int index);
  QCoro::Task<> setBoardTheme(int index);
  QCoro::Task<> setPieceTheme(int index);
  void setSoundEnabled(bool enabled);
  QCoro::Task<> setKeepScreenAwakeDuringGames(bool on);
  QCoro::Task<> setMultiThreadedEngine(bool on);
  QCoro::Task<> setShowHints(bool on);
  QCoro::Task<> setEnableRotation(bool on);
  QCoro::Task<> setEvaluationDuringGame(bool on);
  QCoro::Task<> setLanguageCode(QString code);
  QCoro::Task<> setHasSeenOnboarding();
  QCoro::Task<> setLastSeenWhatsNewVersion();
  QCoro::Task<> setDismissedLinuxUpdateVersion(QString version);
  QCoro::Task<> resetSettingsToDefaults();

  // Keeps the screen on while the game screen shows a running game, if the user wants that.
  void updateScreenAwakeForChessView(bool visible);

  // Mode, side and time limit.
  void setPlayerCount(std::optional<std::int64_t> count, bool notify = true);
  void setTimeLimit();
  // Sets the clock limit for the current mode and remembers it (the game options' choice).
  void setTimeLimitMinutes(int minutes);
  void setPlayerSide(std::optional<Player> side);
  void setPreferredTimeLimit(std::int64_t mode, std::int64_t minutes);
  void setLanPausedAt(std::optional<QDateTime> at);
  // Whether the running game has moves that no library entry holds yet.
  void setHasUnsavedMoves(bool unsaved) { _hasUnsavedMoves = unsaved; }
  // The running game was stored as this library entry: later saves go over it, and it no longer
  // counts as imported.
  void linkToLibraryEntry(QString id, std::optional<QString> name);
  // The main menu's statistics were stored anew: listeners reload them.
  void announceMainMenuStatsChanged();

  // Engine (app_model_engine).
  QCoro::Task<bool> initializeNativeEngine(bool silent = false);
  void markNativeEngineUnavailable(const QString& reason);
  NativeEngineStatus nativeEngineStatus() const;
  std::int64_t currentEngineDifficulty() const;
  int currentEngineThreads() const;
  int thinkTimeMsForCurrentTurn() const;
  std::chrono::milliseconds configuredAIMoveDelay() const;
  void setAIDifficulty(std::optional<std::int64_t> level);
  void setEngineWhiteDifficulty(std::optional<std::int64_t> level);
  void setEngineBlackDifficulty(std::optional<std::int64_t> level);
  void setEngineMoveDelay(std::chrono::milliseconds delay);
  QCoro::Task<> shutdownForAutomationExit();
  const AppModelTimings& timings() const { return _timings; }
  static int thinkTimeMsForDifficulty(std::int64_t level);
  static int searchThreads(std::int64_t level, bool multiThreaded, int processors);

  // Lifecycle (app_model_lifecycle).
  void newGame();
  void newCustomGame(const CustomGameSetup& setup);
  void restartCustomGameInPlace(const CustomGameSetup& setup, bool startEngine);
  void exitChessView(bool notify = true);
  void pauseMatch();
  void resumeMatch();
  void toggleMatchPause();

  // Gameplay (app_model_gameplay).
  void changeTurn(bool silent = false);
  void pushMoveMeta(const MoveMeta& meta);
  void popMoveMeta(bool silent = false);
  void undoEndGame();
  void requestPromotion();
  void promote(ChessPieceType type);
  bool canNavigateHistory() const;
  bool canUndo() const;
  bool canRedo() const;
  bool hasMovesInCurrentGame() const;
  bool canSaveCurrentSession() const;
  void undoMove();
  void redoMove();
  void undoAllMoves();
  void redoAllMoves();
  void goToPosition(int ply);
  void endMatchByCheckmate(Player winner);
  void endMatchByResignation(Player side);
  void endMatchByTimeout(Player winner);
  void endMatchByTimeoutDraw(Player side);
  void endMatchByAgreement();
  void endMatchByAbort();

  // End of game (app_model).
  void endGame(bool silent = false);

  // Draw rules and time expiry (app_model_draw_rules).
  void refreshDrawState(bool endGameIfAutomatic = false);
  std::optional<GameEndReason> automaticDrawReason() const;
  std::int64_t repetitionCount() const;
  std::int64_t halfmoveClock() const;
  bool hasInsufficientMaterialDraw() const;
  static bool isLightSquare(int tile);
  static bool hasInsufficientMatingMaterial(const ChessBoard& board, Player side);

  // Persistence (app_model_persistence): the debounced autosave is GameAutosave's; these
  // forward to it.
  QCoro::Task<> saveGameState(bool immediate = false);
  // Cancels a pending autosave without writing it.
  void flushPendingSave();
  bool autosavePending() const;
  // Autosave writes started so far.
  int autosaveWrites() const;
  // The last autosave write failed; the next successful one clears it.
  bool saveFailed() const;
  // Loads the autosave and restores it; nothing changes when there is none.
  QCoro::Task<> restoreGameState();
  // Rebuilds the session from a state map. A map that cannot be read or replayed throws
  // StateMapFormatError saying why, and leaves the model exactly as it was.
  void restoreGameStateFromMap(const StateMap& state);
  // The snapshot text of the running game; empty without one.
  std::string buildAnalysisSnapshot();

  // LAN and online matches (app_model_network_match). One at a time: its state says which kind
  // it is, and what goes to the other side goes through the NetworkMatchPeer given on entry
  // (without one, nothing goes out).
  // Enters (or re-enters) a match; the peer of an earlier one is dropped. An online match takes
  // its clock limit from the setup's base time (untimed without).
  void configureNetworkMatch(NetworkMatchSetup setup, bool notify = true);
  // Leaves the match without telling the other side.
  void clearNetworkMatch(bool notify, bool preserveLocalPlayer = false);
  // Takes the match's peer out and leaves its session (a LAN session resets); nothing without one.
  QCoro::Task<> closeMatchSession();
  // A local promotion of the match waits for its piece; promote sends it.
  void holdNetworkPromotion(const Move& move);
  // Marks a local move as gone out; false while an earlier one waits for its answer.
  bool beginMoveSubmission();
  // Completes when the other side has taken the move.
  QCoro::Task<> submitMove(NetworkMatchMove move);
  // The other side answered the local move (taken, refused or lost): the next one may go out,
  // and a promotion chosen meanwhile goes out now.
  void completeMoveSubmission();
  QCoro::Task<> submitResignation();
  QCoro::Task<> submitDrawOffer();
  QCoro::Task<> respondToDrawOffer(bool accepted);
  // The local player pauses or resumes the match. A LAN match pauses at once and tells the
  // peer; an online match asks the server, whose answer arrives as session state.
  QCoro::Task<> toggleNetworkMatchPause();
  bool canLocalPlayerResumeNetworkMatch() const;
  // The host's state map on the guest: the running game is updated in place when its moves and
  // setup are the host's (false), else rebuilt from the map (true). Throws StateMapFormatError
  // for a map that cannot be read.
  bool applyLanStateSyncFromMap(const StateMap& state);
  // The peer is lost: the match pauses (unless it was paused already) and the overlay says why.
  void markLanPeerDisconnected(LanDisconnectReasonType reason);
  // Whole seconds until a player's pause ends by itself; none outside such a pause.
  std::optional<int> lanPauseSecondsRemaining() const;
  // Ends a player's pause whose time is up; the overlay asks once a second.
  void maybeAutoResumeLanPause();
  void showOnlineMoveNotSentNotice();

  // The game screen's side of LAN and online matches: pauses, clocks and notices.
  void showLanMatchNotice(LanMatchNoticeType notice, bool persistent = false);
  void handleLanBackground();
  void handleLanForeground();
  // The guest's way back from a lost connection: its session tries the host again. Nothing on
  // the host, or when nothing is lost.
  QCoro::Task<> reconnectLanMatch();

  void playMovedSound();

 signals:
  // Anything the model shows changed.
  void changed();
  // The root view shows a notice when this turns true.
  void saveFailedChanged(bool failed);
  // Beside changed(), for views that react to one concern only.
  // The running game: board, turn, end, promotion request (the session's changes).
  void gameStateChanged();
  // The clocks' limit or remaining time.
  void clocksChanged();
  // The running game's evaluation.
  void evaluationChanged();
  // gameController() is another one, or none. The old controller is deleted once control is back
  // in the event loop; whatever holds it lets go here. Emitted before the new game is complete.
  void gameControllerChanged();
  // The LAN or online match: entered, left, its flags, notices and draw offers.
  void networkMatchChanged();
  // The main menu's statistics were stored anew.
  void mainMenuStatsChanged();
  // A setting could not be written (a full or read-only disk): a choice went back to its stored
  // value, a marker holds for this run only. Once until a setting is written again; always
  // delivered queued, so a failure while the model is being built still reaches the root view.
  void preferencesNotSaved();

 private:
  // Read and decided only inside the model.
  bool _hasAnyAI() const { return _playerCount == 1 || _playerCount == 3; }
  bool _isEngineTurn() const;
  bool _isLocalPlayersTurn() const;
  // The clock limit a mode (1, 2 or 3 players) brings back when it is chosen again.
  std::int64_t _preferredTimeLimit(std::int64_t mode) const;
  std::optional<Player> _resolveWinnerAtGameEnd() const;
  Player _effectivePerspectivePlayer() const;
  bool _hasSeventyFiveMoveAutomaticDraw() const;
  void _handleTimeExpired();

  QCoro::Task<> _initialize();
  QCoro::Task<> _initializeNativeEngineOnStartup();
  void _onPreferencesChanged();
  // Awaits a write of the preferences; a failure is journaled and told through
  // preferencesNotSaved instead of reaching the caller, who is usually a switch.
  QCoro::Task<> _storingPreferences(QCoro::Task<> writing);
  void _preferencesNotStored(const std::exception& error);
  void _stopActiveGame(bool clearSavedState = false);
  void _clearStaleOnlineReportIds();
  void _syncOnlineClocks(std::int64_t whiteRemainingMs, std::int64_t blackRemainingMs);
  void _applyOnlinePauseState(bool paused, bool pausedByLocalPlayer);
  void _configurePlayerSideForNewGame();
  void _classifyGameOverAtStart(GameController& controller);
  void _scheduleBoardRotationEnable();
  void _clearInMemoryGameSession();
  void _startClocks();
  void _replaceController(GameController* controller);
  void _startCustomGame(const CustomGameSetup& setup, bool inPlace, bool startEngine);
  void _replayRedoEntry();
  void _zeroClockFor(Player side);
  void _endMatch(bool draw, std::optional<Player> winner, std::optional<Player> turn,
                 GameEndReason reason);
  void _endMatchByWin(Player winner);
  void _endMatchByAutomaticDraw(GameEndReason reason);
  Player _resolveTimeoutWinner() const;
  bool _shouldRecordMainMenuStats() const;
  // Counts a game that has just ended in the main menu's statistics, where its mode counts.
  void _countFinishedGame(std::optional<Player> winner, bool userWon);
  QCoro::Task<> _recordCompletedMainMenuGame(bool won, bool requestReview);
  void _clearSavedGameState();
  // notifyListeners for a change of the network match; networkMatchChanged as well.
  void _notifyNetworkMatch();
  void _showLanNotice(LanMatchNoticeType notice, std::chrono::milliseconds duration);
  void _toggleLanMatchPause();
  // Makes this the match's peer and hears its signals (none: no peer).
  void _listenTo(std::shared_ptr<NetworkMatchPeer> peer);
  // What the match's peer signals.
  void _playPeerMove(const Move& move);
  void _takePeerPosition(const NetworkMatchPosition& position);
  void _endMatchAsPeerSaid(const NetworkMatchEnd& end);
  void _showDrawDeclinedNotice();
  void _showOnlineDrawDeclinedNotice();
  // The opponent offered a draw: the local offer is dropped and the offer counted. An online
  // offer carries its event number and is taken over once.
  void _receiveDrawOffer(std::optional<std::int64_t> eventNo);
  // The opponent answered the local offer (or resigned): it is no longer pending.
  void _clearLocalDrawOffer();
  // The LAN peer is back: a match that the loss paused runs on.
  void _recoverLanPeerConnection();
  // The LAN peer paused (true) or resumed (false) the match.
  void _receiveLanPauseState(bool paused);
  // What the game server last said of the match: connection, pause and clocks, in one step.
  // Notifies when a flag changed.
  void _applyOnlineSnapshot(const OnlineServerSnapshot& snapshot);
  void _startLanPause(std::optional<Player> by);
  void _clearLanPause();
  void _finalizeSyncedLanGameIfNeeded(bool wasOver);
  // Relays the engine service's status changes to the listeners.
  void _watchEngineStatus();
  const AppModelTimings _timings;
  NetworkMatchState _match;
  EngineState _engineState;
  std::int64_t _playerCount = 1;
  Player _selectedSide = Player::player1;
  Player _playerSide = Player::player1;
  bool _gamePaused = false;
  bool _finishedGameLocked = false;
  bool _restoredSession = false;
  bool _restoredFinishedGame = false;
  bool _hasUnsavedMoves = false;
  // The last write of the preferences failed and the user was told.
  bool _preferencesWriteFailing = false;
  bool _importedGame = false;
  std::optional<QString> _librarySaveId;
  std::optional<QString> _librarySaveName;
  std::int64_t _onePlayerTimeLimit = 0;
  std::int64_t _twoPlayerTimeLimit = 0;
  std::int64_t _engineVsEngineTimeLimit = 0;
  bool _engineInitialized = false;
  std::int64_t _mainMenuStatsVersion = 0;
  UserPreferences _preferences;
  // The other side of the running LAN or online match.
  std::shared_ptr<NetworkMatchPeer> _peer;
  NativeEngineStatus _engineStatusSeen = NativeEngineStatus::unavailable;
  std::unique_ptr<AudioService> _audio;
  std::unique_ptr<ScreenAwakeService> _screenAwake;
  TimerService* _timers = nullptr;
  GameSessionController* _gameSession = nullptr;
  std::unique_ptr<EngineGateway> _engine;
  QPointer<GameController> _gameController;
  std::optional<CustomGameSetup> _customSetup;
  GameAutosave* _autosave = nullptr;
  QMetaObject::Connection _evaluationRelay;
  QTimer* _lanNoticeTimer = nullptr;
  // Measures a player's pause on a monotonic clock: wall-clock jumps must not end it early.
  QElapsedTimer _lanPauseClock;
  QTimer* _onlineNoticeTimer = nullptr;
  QTimer* _drawDeclinedTimer = nullptr;
  bool _initialized = false;
  bool _engineStartAllowed = true;
  bool _disposed = false;
};

}  // namespace zorvathan
