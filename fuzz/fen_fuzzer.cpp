// Arbitrary text into both FEN readers. Besides crashes and sanitizer reports it checks that
// the plain reader never places a piece off the board or two pieces on one tile, and that an
// accepted position survives being written, read and written again, and trying every move.
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "rules/chess_board.h"
#include "rules/extended_fen.h"

namespace {

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

void checkTiles(const zorvathan::CustomGameSetup& setup) {
  std::bitset<64> used;
  for (const zorvathan::ChessPiecePtr& piece : setup.pieces) {
    require(piece->tile >= 0 && piece->tile < 64, "piece off the board");
    require(!used.test(static_cast<std::size_t>(piece->tile)), "two pieces on one tile");
    used.set(static_cast<std::size_t>(piece->tile));
  }
}

// Every legal move of the side to move, pushed with and without notation facts and taken back.
void tryEveryMove(zorvathan::ChessBoard& board, zorvathan::Player side) {
  const std::string before = board.toFen(side);
  const std::vector<zorvathan::ChessPiecePtr> pieces = board.piecesOf(side);
  for (const zorvathan::ChessPiecePtr& piece : pieces) {
    const int from = piece->tile;
    for (int to : board.movesForPiece(*piece)) {
      board.push({from, to}, true, zorvathan::ChessPieceType::queen);
      board.kingInCheck(zorvathan::oppositePlayer(side));
      board.toFen(zorvathan::oppositePlayer(side));
      board.pop();
      require(board.toFen(side) == before, "push and pop changed the position");
    }
  }
  board.kingInCheckmate(side);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  if (const auto setup = zorvathan::parseFenToCustomSetup(text)) {
    checkTiles(*setup);
    zorvathan::ChessBoard board = zorvathan::ChessBoard::fromSetup(*setup);
    board.toFen(setup->sideToMove);
    tryEveryMove(board, setup->sideToMove);
  }

  const zorvathan::FenImportResult result = zorvathan::importPositionFen(text);
  require(result.setup.has_value() != result.issue.has_value(), "setup and issue both or neither");
  if (result.setup) {
    checkTiles(*result.setup);
    zorvathan::ChessBoard board = zorvathan::ChessBoard::fromSetup(*result.setup);
    const std::string written = board.toFen(result.setup->sideToMove);
    const zorvathan::FenImportResult again = zorvathan::importPositionFen(written);
    require(again.setup.has_value(), "a written position is refused");
    zorvathan::ChessBoard reread = zorvathan::ChessBoard::fromSetup(*again.setup);
    require(reread.toFen(again.setup->sideToMove) == written,
            "write, read, write changed the text");
    tryEveryMove(board, result.setup->sideToMove);
  }
  return 0;
}
