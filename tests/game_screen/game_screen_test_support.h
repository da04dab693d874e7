#pragma once

#include <QString>
#include <memory>
#include <numbers>

#include "core/engine_binding/engine_gateway.h"
#include "core/game/app_model.h"
#include "support/widget_test_support.h"
#include "ui/screens/game/chess_board_widget.h"
#include "ui/screens/game/chess_view.h"
#include "ui/shell/app_shell.h"

namespace zorvathan::testing {

// The standard start position's FEN.
inline const QString kStart =
    QStringLiteral("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");

// A window with the application shell, an AppModel and one game screen on its navigator.
class GameScreenHarness {
 public:
  // Without an engine the engine answers unavailable. The engine replies at once and thinks
  // 5 ms a move unless the timings say otherwise.
  explicit GameScreenHarness(std::unique_ptr<EngineGateway> engine = nullptr,
                             QSize size = QSize(1200, 800),
                             AppModelTimings timings = {.personReplyDelay = std::chrono::milliseconds(0),
                                                        .thinkTimeCapMs = 5});
  ~GameScreenHarness();

  // Pushes a game screen; `prepare` runs on the model first (mode, sides, clock).
  ChessView& open(ChessViewArgs args = {});
  // Waits until the screen has attached a renderer and the board shows.
  bool waitForBoard();

  AppModel& model() { return *_model; }
  AppShell& shell() { return *_shell; }
  ChessView& view() { return *_view; }
  GameController& controller() { return *_model->gameController(); }
  GameView& gameView() { return _view->board().gameView(); }

  // Taps the tile where the user sees it, whichever way the board is turned.
  void tapTile(int tile);
  // Clicks the widget with this object name; false when there is none or it is hidden.
  bool click(const QString& name);
  template <class T = QWidget>
  T* find(const QString& name) {
    return _view->findChild<T*>(name);
  }

 private:
  std::unique_ptr<AppModel> _model;
  std::unique_ptr<AppShell> _shell;
  ChessView* _view = nullptr;
};

// Runs a task without value to its end.
void runToEnd(QCoro::Task<> task);

}  // namespace zorvathan::testing
