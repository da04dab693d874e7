/*
 * Builds the window that game-screen tests drive. GameScreenHarness owns an AppModel and an
 * AppShell, pushes ChessView pages onto the shell's navigator and plays them with synthetic mouse
 * clicks. open must come first: view, waitForBoard, tapTile, click and find all use the page it
 * pushed last. The waits pump the event loop under time limits and report a timeout as false
 * rather than failing.
 */
#include "game_screen_test_support.h"

#include <QAbstractButton>
#include <QTest>

#include "board/chess_game.h"
#include "core/engine_binding/zorvathan_engine.h"
#include "ui/screens/game/chess_view_local_state.h"
#include "ui/shell/dialog_layer.h"
#include "ui/shell/navigator.h"
#include "ui/shell/ui_context.h"

namespace zorvathan::testing {

// The wrapper coroutine sets the flag only after the inner task finishes; pumpUntil runs the event
// loop until then or for 10 s, and a timeout passes unnoticed.
void runToEnd(QCoro::Task<> task) {
  bool done = false;
  auto wrapper = [](QCoro::Task<> inner, bool* flag) -> QCoro::Task<> {
    co_await std::move(inner);
    *flag = true;
  }(std::move(task), &done);
  pumpUntil([&] { return done; }, 10000);
}

GameScreenHarness::GameScreenHarness(std::unique_ptr<EngineGateway> engine, QSize size,
                                     AppModelTimings timings)
    : _model(std::make_unique<AppModel>(
          AppModelServices{.engine = std::move(engine), .timings = timings})),
      _shell(std::make_unique<AppShell>()) {
  runToEnd(_model->resetSettingsToDefaults());
  _model->setAIDifficulty(1);
  _shell->setAppModel(_model.get());
  // Transitions are set to zero so pushed screens and dialogs settle without animation frames to
  // wait for.
  _shell->navigator()->setTransitionDuration(0);
  DialogLayer::of(_shell.get())->setTransitionDuration(0);
  _shell->resize(size);
  _shell->show();
}

GameScreenHarness::~GameScreenHarness() {
  // The shell and its screens go before the model is disposed; then up to 5 s are given for the
  // engine to stop.
  _shell.reset();
  pumpEvents(10);
  _model->dispose();
  pumpUntil([] { return !ZorvathanEngine::initialized(); }, 5000);
}

ChessView& GameScreenHarness::open(ChessViewArgs args) {
  auto page = std::make_unique<ChessView>(*_model, std::move(args));
  _view = page.get();
  _shell->navigator()->push(std::move(page));
  return *_view;
}

bool GameScreenHarness::waitForBoard() {
  return pumpUntil(
      [&] {
        return _view->localState().attachedGame() && _view->board().revealed() &&
               _view->board().opacity() == 1.0;
      },
      8000);
}

void GameScreenHarness::tapTile(int index) {
  GameView& view = gameView();
  const double tile = view.width() / 8.0;
  // Indices run row by row from a8, so e2 is 52: column 4, row 6, centred at (450, 650) on an
  // 800-wide board.
  const QPointF centre((index % 8 + 0.5) * tile, (index / 8 + 0.5) * tile);
  QPointF seen = centre;
  // A board turned by pi is mirrored through its centre: on an 800 by 800 view, (450, 650) becomes
  // (350, 150).
  if (std::abs(view.turn() - std::numbers::pi) < 1e-6) {
    seen = QPointF(view.width(), view.height()) - centre;
  }
  QTest::mouseClick(&view, Qt::LeftButton, {}, seen.toPoint());
}

bool GameScreenHarness::click(const QString& name) {
  QWidget* widget = _view->findChild<QWidget*>(name);
  if (!widget || !widget->isVisible()) return false;
  QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
  return true;
}

}  // namespace zorvathan::testing
