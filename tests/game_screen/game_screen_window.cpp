// A window with the application shell and one game screen, for driving the real screen with
// mouse clicks from outside (scripts/xdotool_game_screen.sh). It reports on stdout where the
// board's squares are and how the game ended:
//   BOARD <x> <y> <side>      the board's square in window coordinates, once it shows
//   GAME_OVER <reason> <winner>
#include <QApplication>
#include <QStandardPaths>
#include <QTimer>
#include <cstdio>

#include "core/engine_binding/native_engine_gateway.h"
#include "core/game/app_model.h"
#include "core/game/game_session_controller.h"
#include "l10n/localization_lookup.h"
#include "ui/screens/game/chess_board_widget.h"
#include "ui/screens/game/chess_view.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/navigator.h"
#include "ui/shell/ui_context.h"

using namespace zorvathan;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // Preferences and saves go to a throw-away place, never the user's.
  QStandardPaths::setTestModeEnabled(true);
  const QStringList args = app.arguments();
  const int players = args.contains(QStringLiteral("--engine")) ? 1 : 2;

  AppModel model(std::make_unique<NativeEngineGateway>());
  model.setPlayerCount(players);
  model.setPlayerSide(Player::player1);
  model.setAIDifficulty(1);
  AppShell shell;
  shell.setAppModel(&model);
  shell.uiContext()->setTheme(model.theme());
  shell.setWindowTitle(QStringLiteral("Zorvathan game screen"));
  shell.resize(1200, 800);
  shell.show();

  auto page = std::make_unique<ChessView>(model);
  ChessView* view = page.get();
  shell.navigator()->push(std::move(page));

  QTimer poll;
  bool boardReported = false;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (!boardReported && view->board().revealed() && view->board().opacity() >= 1.0) {
      boardReported = true;
      GameView& board = view->board().gameView();
      const QPoint origin = board.mapTo(&shell, QPoint(0, 0));
      std::printf("BOARD %d %d %d\n", origin.x(), origin.y(), board.width());
      std::fflush(stdout);
    }
  });
  poll.start(100);
  QObject::connect(&model.gameSession(), &GameSessionController::changed, [&] {
    static bool reported = false;
    if (reported || !model.gameSession().gameOver()) return;
    reported = true;
    // The end of game settles the winner after raising the flag; report once it has.
    QTimer::singleShot(0, &model, [&model] {
      const auto winner = model.gameSession().resultWinner();
      std::printf("GAME_OVER %s %s\n",
                  gameEndReasonToString(model.gameSession().endReason()).c_str(),
                  !winner                     ? "none"
                  : winner == Player::player1 ? "player1"
                                              : "player2");
      std::fflush(stdout);
    });
  });
  const int code = app.exec();
  model.dispose();
  return code;
}
