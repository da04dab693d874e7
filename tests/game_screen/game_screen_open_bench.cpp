// How long the game screen takes to open a long game: a benchmark, not a test. It makes a game
// of --plies plies (4000 by default, the most an import may hold) in the expanded rules, where
// only a fivefold repetition ends a game by itself, then opens it --runs times in a window of
// --width x --height and prints the milliseconds from the push of the screen until the board
// shows with the move history laid out and painted:
//   OPEN_MS <milliseconds>
// With --store-in-library it stores the game in the saved games of $HOME instead, as an
// imported game, for a look at it in the real window.
// bench/game_screen_open.sh runs two builds of it side by side and prints the ratio.
#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <cstdio>
#include <random>
#include <unordered_map>

#include "core/game/app_model.h"
#include "core/persistence/game_state_storage.h"
#include "rules/automatic_draw.h"
#include "rules/chess_board.h"
#include "ui/screens/game/chess_board_widget.h"
#include "ui/screens/game/chess_view.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/dialog_layer.h"
#include "ui/shell/navigator.h"

using namespace zorvathan;

namespace {

// The orthodox armies with a Zorvathan for each queen: expanded rules.
CustomGameSetup expandedStart() {
  const ChessBoard orthodox;
  CustomGameSetup setup;
  for (Player player : {Player::player1, Player::player2}) {
    for (const ChessPiecePtr& piece : orthodox.piecesOf(player)) {
      auto copy = std::make_shared<ChessPiece>(*piece);
      if (copy->type == ChessPieceType::queen) copy->type = ChessPieceType::amazon;
      setup.pieces.push_back(copy);
    }
  }
  return setup;
}

// A reproducible wander that prefers positions not seen yet and never reaches one a fifth time,
// without promotions and without a move that leaves the other side without a move.
std::vector<Move> wanderingGame(const CustomGameSetup& setup, int plies) {
  ChessBoard board = ChessBoard::fromSetup(setup);
  std::mt19937 random(23);
  std::unordered_map<std::string, int> seen{{repetitionKey(board, Player::player1), 1}};
  std::vector<Move> moves;
  Player side = Player::player1;
  while (static_cast<int>(moves.size()) < plies) {
    std::vector<Move> candidates;
    const std::vector<ChessPiecePtr> pieces = board.piecesOf(side);
    for (const ChessPiecePtr& piece : pieces) {
      for (int to : board.movesForPiece(*piece)) {
        const bool lastRow = to / 8 == 0 || to / 8 == 7;
        if (piece->type == ChessPieceType::pawn && lastRow) continue;
        candidates.push_back(Move{piece->tile, to});
      }
    }
    std::shuffle(candidates.begin(), candidates.end(), random);
    const Player other = side == Player::player1 ? Player::player2 : Player::player1;
    std::optional<Move> best;
    int bestSeen = 4;
    for (const Move& move : candidates) {
      board.push(move);
      const auto found = seen.find(repetitionKey(board, other));
      const int times = found == seen.end() ? 0 : found->second;
      if (times < bestSeen && !board.kingInCheckmate(other)) {
        best = move;
        bestSeen = times;
      }
      board.pop();
      if (bestSeen == 0) break;
    }
    if (!best) {
      std::fprintf(stderr, "the wander got stuck after %zu plies\n", moves.size());
      std::exit(2);
    }
    board.push(*best);
    ++seen[repetitionKey(board, other)];
    moves.push_back(*best);
    side = other;
  }
  return moves;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("zorvathan"));
  QCommandLineParser parser;
  parser.addOptions({{"plies", "plies in the game", "n", "4000"},
                     {"runs", "times the game is opened", "n", "3"},
                     {"width", "window width", "px", "1200"},
                     {"height", "window height", "px", "800"},
                     {"store-in-library", "store the game in the saved games of $HOME"}});
  parser.process(app);
  // Preferences and saves go to a throw-away place unless the game is to be stored.
  QStandardPaths::setTestModeEnabled(!parser.isSet("store-in-library"));
  const int plies = parser.value("plies").toInt();
  const int runs = parser.value("runs").toInt();

  ImportedGameInputs inputs;
  inputs.playerCount = 2;
  inputs.setup = expandedStart();
  inputs.moves = wanderingGame(*inputs.setup, plies);
  const StateMap state = GameStateStorage::buildImportedGameState(inputs);
  if (parser.isSet("store-in-library")) {
    const QString id = QCoro::waitFor(GameStateStorage::importSharedGameToLibrary(state));
    std::printf("STORED %s\n", qPrintable(id));
    return 0;
  }

  AppModel model;
  AppShell shell;
  shell.setAppModel(&model);
  shell.navigator()->setTransitionDuration(0);
  DialogLayer::of(&shell)->setTransitionDuration(0);
  shell.resize(parser.value("width").toInt(), parser.value("height").toInt());
  shell.show();
  // The page the game screen goes back to.
  shell.navigator()->replaceAll(std::make_unique<QWidget>());
  QApplication::processEvents();

  for (int run = 0; run < runs; ++run) {
    QElapsedTimer clock;
    clock.start();
    ChessViewArgs args;
    args.savedState = state;
    auto page = std::make_unique<ChessView>(model, std::move(args));
    ChessView* view = page.get();
    auto pushing = shell.navigator()->push(std::move(page));
    while (!view->board().revealed() || view->board().opacity() < 1.0) {
      QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QApplication::processEvents();
    shell.repaint();
    std::printf("OPEN_MS %lld\n", static_cast<long long>(clock.elapsed()));
    std::fflush(stdout);
    shell.navigator()->pop();
    while (shell.navigator()->depth() > 1) QApplication::processEvents(QEventLoop::AllEvents, 5);
    QApplication::processEvents();
  }
  model.dispose();
  return 0;
}
