/*
 * Checks hidden armies, joins two of them into one start position, and builds the orthodox start
 * as a setup. A network peer's army goes through validatePeerSingleSideSetup, which refuses
 * unusable pieces, clears move counts and hands over to validateSingleSideSetup. Two accepted
 * armies are merged by combineSideSetups. validateCombinedSetup lists every fault of the joined
 * position, and combinedSetupProblem turns that list into one sentence. Weight and row-fill checks
 * are shared through _armyWeightUsed, _buildTiles and _respectsRowFillRule.
 */
#include "rules/custom_setup_validator.h"

#include <algorithm>
#include <memory>

#include "rules/chess_board.h"
#include "rules/extended_fen.h"
#include "rules/tile_geometry.h"

namespace zorvathan {

namespace {

// Tiles are numbered 0..63 as row * 8 + col, the layout _respectsRowFillRule indexes by.
bool isTile(int tile) {
  return tile >= 0 && tile < 64;
}

// player1 owns rows 4..7, player2 rows 0..3.
bool inOwnHalf(int tile, Player player) {
  // Checked first, so a tile off the board never reaches tileToRow and counts as outside both
  // halves.
  if (!isTile(tile)) return false;
  const int row = tileToRow(tile);
  return player == Player::player1 ? row >= 4 : row <= 3;
}

int kingSquare(Player player) {
  // Under row * 8 + col, tile 60 is row 7 column 4 and tile 4 is row 0 column 4.
  return player == Player::player1 ? 60 : 4;
}

}  // namespace

std::optional<std::string> CustomSetupValidator::validateSingleSideSetup(
    const CustomGameSetup& setup, Player player) {
  int kings = 0;
  bool sharedTile = false;
  // Marks tiles already taken by an earlier piece. Indexing stays within 0..63 because inOwnHalf
  // has already returned for any tile outside that range.
  std::array<bool, 64> occupied{};
  for (const ChessPiecePtr& piece : setup.pieces) {
    // The first failing piece decides the message. The order is owner, half, then king square;
    // after the loop come king count, shared tiles, weight and row fill.
    if (piece->player != player) return "Hidden setup can only contain your own pieces.";
    if (!inOwnHalf(piece->tile, player)) {
      return "Hidden setup pieces must stay on your side of the board.";
    }
    if (piece->type == ChessPieceType::king) {
      if (piece->tile != kingSquare(player))
        return "The king must stay on its fixed starting square.";
      ++kings;
    }
    // A shared tile is only remembered here, so a wrong king count is reported ahead of it.
    sharedTile = sharedTile || occupied[piece->tile];
    occupied[piece->tile] = true;
  }
  // Zero kings and two kings both end here; a king on the wrong square has already returned above.
  if (kings != 1) return "Hidden setup must include exactly one king on the fixed square.";
  // A board holds one piece per tile; loading a second one there would corrupt it.
  if (sharedTile) return "Hidden setup pieces must each stand on a square of their own.";
  // Only this side's pieces are weighed, and any total other than 39 fails, whether it is short or
  // over.
  if (_armyWeightUsed(setup, player) != armyBudget) {
    return "Hidden setup must total exactly 39 army weight.";
  }
  if (!_respectsRowFillRule(_buildTiles(setup), player)) {
    return player == Player::player1
               ? "White must fully fill each rank before placing pieces on the next rank."
               : "Black must fully fill each rank before placing pieces on the next rank.";
  }
  return std::nullopt;
}

// Every piece is checked before anything is changed, so a refused setup keeps the move counts it
// was sent with.
std::optional<std::string> CustomSetupValidator::validatePeerSingleSideSetup(
    CustomGameSetup& setup, Player player) {
  for (const ChessPiecePtr& piece : setup.pieces) {
    if (!piece || piece->type == ChessPieceType::promotion) {
      return "Hidden setup holds a piece that cannot start a game.";
    }
  }
  // The reset happens even when the validation below then fails, and it stays in the caller's
  // setup because it is taken by reference.
  for (const ChessPiecePtr& piece : setup.pieces) piece->moveCount = 0;
  return validateSingleSideSetup(setup, player);
}

std::string CustomSetupValidator::combinedSetupProblem(
    const std::vector<PositionEditorValidationIssue>& issues) {
  const auto has = [&](PositionEditorValidationIssue issue) {
    return std::find(issues.begin(), issues.end(), issue) != issues.end();
  };
  // Priority order: check at the start outranks no legal move, which outranks row-fill faults.
  // Weight and king-count faults fall through to the general sentence.
  if (has(PositionEditorValidationIssue::sideToMoveStartsInCheck)) {
    return "The revealed custom setup starts with the side to move in check.";
  }
  if (has(PositionEditorValidationIssue::sideToMoveHasNoLegalMove)) {
    return "The revealed custom setup gives the side to move no legal move.";
  }
  if (has(PositionEditorValidationIssue::whiteRowsMustBeFilledInOrder) ||
      has(PositionEditorValidationIssue::blackRowsMustBeFilledInOrder)) {
    return "The revealed custom setup violates the row-fill placement rules.";
  }
  return "The revealed custom setup is invalid.";
}

std::vector<PositionEditorValidationIssue> CustomSetupValidator::validateCombinedSetup(
    const CustomGameSetup& setup) {
  // Placement faults (a tile off the board, two pieces on one tile, a piece in the other
  // side's half) count against the rows of the side that placed the piece.
  bool misplaced[2] = {false, false};
  int kings[2] = {0, 0};
  // Cleared when the pieces cannot be put on a board one per tile within 0..63; the board-based
  // checks are then skipped.
  bool loadable = true;
  std::array<const ChessPiece*, 64> occupant{};
  for (const ChessPiecePtr& piece : setup.pieces) {
    // Pieces of Player::random count for neither side's kings or placement.
    if (piece->player == Player::random) continue;
    const int side = piece->player == Player::player1 ? 0 : 1;
    if (piece->type == ChessPieceType::king) ++kings[side];
    // An off-board king has already been counted above; the piece then skips the occupancy table,
    // which it could not index.
    if (!isTile(piece->tile)) {
      misplaced[side] = true;
      loadable = false;
      continue;
    }
    // Standing in the other half does not stop loading; it only raises that side's row-fill issue.
    if (!inOwnHalf(piece->tile, piece->player)) misplaced[side] = true;
    // Both owners are blamed: a player1 piece landing on a player2 piece's tile sets misplaced[0]
    // and misplaced[1].
    if (const ChessPiece* earlier = occupant[piece->tile]) {
      misplaced[side] = true;
      misplaced[earlier->player == Player::player1 ? 0 : 1] = true;
      loadable = false;
    }
    occupant[piece->tile] = piece.get();
  }

  std::vector<PositionEditorValidationIssue> issues;
  // Each side that misses the budget pushes the same issue, so it can appear twice.
  if (_armyWeightUsed(setup, Player::player1) != armyBudget) {
    issues.push_back(PositionEditorValidationIssue::armyWeightMustEqualBudget);
  }
  if (_armyWeightUsed(setup, Player::player2) != armyBudget) {
    issues.push_back(PositionEditorValidationIssue::armyWeightMustEqualBudget);
  }
  const TileView tiles = _buildTiles(setup);
  if (misplaced[0] || !_respectsRowFillRule(tiles, Player::player1)) {
    issues.push_back(PositionEditorValidationIssue::whiteRowsMustBeFilledInOrder);
  }
  if (misplaced[1] || !_respectsRowFillRule(tiles, Player::player2)) {
    issues.push_back(PositionEditorValidationIssue::blackRowsMustBeFilledInOrder);
  }
  if (kings[0] != 1 || kings[1] != 1) {
    issues.push_back(PositionEditorValidationIssue::eachSideMustHaveOneKing);
  }
  // Returns before a board is built from pieces off the board or stacked on one tile, so the check
  // and no-move issues are absent in that case.
  if (!loadable) return issues;

  ChessBoard board = ChessBoard::fromSetup(setup);
  // Both board checks look at the king of the side to move.
  if (board.kingInCheck(setup.sideToMove)) {
    issues.push_back(PositionEditorValidationIssue::sideToMoveStartsInCheck);
  }
  if (board.kingInCheckmate(setup.sideToMove)) {
    issues.push_back(PositionEditorValidationIssue::sideToMoveHasNoLegalMove);
  }
  return issues;
}

CustomGameSetup CustomSetupValidator::combineSideSetups(const CustomGameSetup& player2Setup,
                                                        const CustomGameSetup& player1Setup) {
  CustomGameSetup combined;
  // Ids are given in insertion order from 0, so player1's pieces take the lowest ids.
  int nextId = 0;
  const auto copySide = [&](const CustomGameSetup& source, Player player) {
    for (const ChessPiecePtr& piece : source.pieces) {
      // Pieces of the other side in either source are dropped, so each source contributes only its
      // own army.
      if (piece->player != player) continue;
      combined.pieces.push_back(std::make_shared<ChessPiece>(
          ChessPiece{nextId++, piece->type, piece->player, piece->moveCount, piece->tile}));
    }
  };
  copySide(player1Setup, Player::player1);
  copySide(player2Setup, Player::player2);
  combined.sideToMove = Player::player1;
  combined.rulesProfile = ZorvathanRulesProfile::variant;
  // The variant profile set above is replaced by one judged from the two formations.
  return withFormationSideProfiles(combined);
}

int CustomSetupValidator::_armyWeightUsed(const CustomGameSetup& setup, Player player) {
  int weight = 0;
  for (const ChessPiecePtr& piece : setup.pieces) {
    if (piece->player == player) weight += pieceTypeArmyWeight(piece->type);
  }
  return weight;
}

CustomSetupValidator::TileView CustomSetupValidator::_buildTiles(const CustomGameSetup& setup) {
  TileView tiles{};
  for (const ChessPiecePtr& piece : setup.pieces) {
    if (isTile(piece->tile)) tiles[piece->tile] = piece.get();
  }
  return tiles;
}

bool CustomSetupValidator::_respectsRowFillRule(const TileView& tiles, Player player) {
  // From the back rank forward: once a row is left incomplete, every later row stays empty.
  const int firstRow = player == Player::player1 ? 7 : 0;
  const int step = player == Player::player1 ? -1 : 1;
  bool passedIncompleteRow = false;
  // Example for player1: row 7 has 8 pieces, row 6 has 3 and row 5 has 1. Row 6 sets
  // passedIncompleteRow, then row 5 has filled > 0, so the result is false. An empty row also
  // counts as incomplete.
  for (int i = 0; i < 4; ++i) {
    const int row = firstRow + step * i;
    int filled = 0;
    for (int col = 0; col < 8; ++col) {
      // A tile counts as filled whichever side's piece stands on it.
      if (tiles[row * 8 + col]) ++filled;
    }
    if (passedIncompleteRow && filled > 0) return false;
    if (filled < 8) passedIncompleteRow = true;
  }
  return true;
}

CustomGameSetup buildStandardSetup(Player sideToMove) {
  const ChessBoard board;
  CustomGameSetup setup;
  // Each piece of a default-constructed board is copied, player1's list first, so the setup shares
  // no piece objects with the temporary board.
  for (const auto* side : {&board.player1Pieces, &board.player2Pieces}) {
    for (const ChessPiecePtr& piece : *side) {
      setup.pieces.push_back(std::make_shared<ChessPiece>(*piece));
    }
  }
  setup.sideToMove = sideToMove;
  setup.rulesProfile = ZorvathanRulesProfile::standard;
  return setup;
}

}  // namespace zorvathan
