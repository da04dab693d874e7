#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>
#include <optional>

#include "ui/shell/screen_pages.h"

namespace zorvathan {

class AppModel;
class ChessBoardWidget;
class ChessViewBody;
class ChessViewCelebrationOverlay;
class ChessViewLocalState;
class ConfettiController;
class ModelRefresh;
class OnlineMatchSource;
class BackgroundPattern;

// The screen on which every game is played and reviewed. Once the page is on its way in it
// restores, starts or keeps the game in AppModel; it attaches a new board renderer whenever
// AppModel holds a new controller, turns the models' flags into dialogs and the celebration,
// shows an online match's state over the board, and pauses and saves the game when the
// application leaves the foreground. A back action opens the exit dialog instead of leaving.
class ChessView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kCelebrationMs = 5000;

  explicit ChessView(AppModel& appModel, ChessViewArgs args = {}, QWidget* parent = nullptr);
  ~ChessView() override;

  AppModel& appModel() const { return _appModel; }
  const ChessViewArgs& args() const { return _args; }
  ChessViewLocalState& localState() const { return *_state; }
  ConfettiController& celebration() const { return *_celebration; }
  ChessBoardWidget& board() const { return *_board; }
  // None until a renderer is attached (only the backdrop shows then).
  ChessViewBody* body() const { return _body; }
  // Whether the start-up work (restore, new game, attach) has finished.
  bool started() const { return _started; }

  // The application left or re-entered the foreground.
  void handleAppLifecycleState(Qt::ApplicationState state);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QCoro::Task<> _initializeGameAfterTransition();
  QCoro::Task<> _leaveMatches();
  void _attachBoardRendererIfReady();
  void _notifyAfterRendererAttach();
  void _build();
  void _runSideEffects();
  // Opens the promotion dialog for a request that waits in the session.
  void _askForPromotionPiece();
  void _layoutLayers();
  void _placeBanners();

  AppModel& _appModel;
  ChessViewArgs _args;
  ChessViewLocalState* _state;
  ConfettiController* _celebration;
  ChessBoardWidget* _board;
  BackgroundPattern* _backdrop;
  ChessViewBody* _body = nullptr;
  ChessViewCelebrationOverlay* _celebrationOverlay;
  QWidget* _lanOverlay;
  QWidget* _onlineOverlay = nullptr;
  QPointer<OnlineMatchSource> _online;
  bool _onlineLookedUp = false;
  bool _started = false;
  bool _backGuardInstalled = false;
  // Rebuilds once for the model's signals that fire together.
  ModelRefresh* _followModel = nullptr;
};

}  // namespace zorvathan
