// Time of the repetition count over a long game: a replay of the whole game after every move
// (the way it was counted before) against RepetitionHistory following the game.
// Built and run by repetition_count.sh.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "rules/automatic_draw.h"
#include "rules/chess_board.h"
#include "rules/repetition_history.h"

using namespace zorvathan;

namespace {

// A game of pseudo-random legal moves, as long as `plies` or until no move is left.
std::vector<Move> randomGame(unsigned seed, std::size_t plies) {
  // Plays random legal moves from the start, alternating sides, and may stop short of plies when
  // the side to move has no move.
  ChessBoard board;
  std::mt19937 random(seed);
  std::vector<Move> game;
  Player side = Player::player1;
  while (game.size() < plies) {
    std::vector<Move> moves;
    const std::vector<ChessPiecePtr> pieces = board.piecesOf(side);
    for (const ChessPiecePtr& piece : pieces) {
      for (int to : board.movesForPiece(*piece)) moves.push_back(Move{piece->tile, to});
    }
    if (moves.empty()) break;
    Move move = moves[random() % moves.size()];
    const ChessPiecePtr& piece = board.tiles[move.from];
    const int row = tileToRow(move.to);
    // A pawn reaching row 0 or 7 is always promoted to a queen, so the replay in replayCount can
    // follow the same moves.
    if (piece->type == ChessPieceType::pawn && (row == 0 || row == 7)) {
      move.promotionType = ChessPieceType::queen;
    }
    board.push(move, false, move.promotionType);
    game.push_back(move);
    side = oppositePlayer(side);
  }
  return game;
}

// Replays the whole move stack from a fresh board after every move and counts each repetition key
// in a map, so one call costs time in proportion to the game's length; returns the highest count
// of any position, the start included.
std::int64_t replayCount(const ChessBoard& board) {
  ChessBoard scratch;
  Player side = Player::player1;
  std::map<std::string, std::int64_t> counts;
  std::int64_t highest = ++counts[repetitionKey(scratch, side)];
  for (const MoveStackObject& entry : board.moveStack) {
    // An entry without a promotion type is replayed with ChessPieceType::promotion in its place.
    const ChessPieceType type = entry.promotionType.value_or(ChessPieceType::promotion);
    scratch.push(Move{entry.move.from, entry.move.to, type}, false, type);
    side = oppositePlayer(side);
    highest = std::max(highest, ++counts[repetitionKey(scratch, side)]);
  }
  return highest;
}

// Times one pass over the game, calling count after each push; the counts go into checksum so that
// both methods' results can be compared.
template <typename Count>
double secondsPerGame(const std::vector<Move>& game, Count count, std::int64_t& checksum) {
  ChessBoard board;
  const auto start = std::chrono::steady_clock::now();
  for (const Move& move : game) {
    board.push(move, false, move.promotionType);
    checksum += count(board);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
  constexpr std::size_t plies = 300;
  std::vector<Move> game;
  // randomGame may end early, so seeds are tried from 1 upward until a game reaches the full 300
  // plies.
  for (unsigned seed = 1; game.size() < plies; ++seed) game = randomGame(seed, plies);

  std::int64_t before = 0;
  std::int64_t after = 0;
  std::vector<double> replayTimes;
  std::vector<double> historyTimes;
  for (int round = 0; round < 5; ++round) {
    replayTimes.push_back(
        secondsPerGame(game, [](const ChessBoard& board) { return replayCount(board); }, before));
    // A fresh history each round, since it follows one board's move stack as it grows from the
    // start.
    RepetitionHistory history;
    historyTimes.push_back(secondsPerGame(
        game,
        [&history](const ChessBoard& board) {
          return history.highestCount(board.moveStack, std::nullopt);
        },
        after));
  }
  // The summed counts of both methods must match, or the timings compare different work.
  if (before != after) {
    std::printf("counts differ: %lld against %lld\n", static_cast<long long>(before),
                static_cast<long long>(after));
    return 1;
  }
  std::ranges::sort(replayTimes);
  std::ranges::sort(historyTimes);
  // With 5 sorted rounds, index 2 is the median.
  const double replay = replayTimes[replayTimes.size() / 2];
  const double followed = historyTimes[historyTimes.size() / 2];
  std::printf("%zu-ply game, count after every move, median of 5 rounds\n", plies);
  std::printf("replay of the game: %9.3f ms per game, %8.2f us per move\n", replay * 1e3,
              replay * 1e6 / plies);
  std::printf("followed history:   %9.3f ms per game, %8.2f us per move\n", followed * 1e3,
              followed * 1e6 / plies);
  return 0;
}
