/*
 * Decides whether a custom start position received from a LAN host can be played, and returns the
 * first problem found as English text. The checks run in order: every piece must exist and belong
 * to one of the two players, the side to move must be one of them, the combined setup validator
 * must report nothing, and the position must survive a round trip through FEN.
 */
#include "core/lan/lan_position_check.h"

#include <algorithm>

#include "rules/chess_board.h"
#include "rules/custom_setup_validator.h"
#include "rules/extended_fen.h"

namespace zorvathan {

std::optional<QString> lanStartPositionProblem(const CustomGameSetup& setup) {
  // A null entry is reported here along with pieces of any other player.
  const bool sideless = std::ranges::any_of(setup.pieces, [](const ChessPiecePtr& piece) {
    return !piece || (piece->player != Player::player1 && piece->player != Player::player2);
  });
  if (sideless) return QStringLiteral("A piece belongs to neither side.");
  if (setup.sideToMove != Player::player1 && setup.sideToMove != Player::player2) {
    return QStringLiteral("The side to move is neither White nor Black.");
  }
  const std::vector<PositionEditorValidationIssue> issues =
      CustomSetupValidator::validateCombinedSetup(setup);
  if (!issues.empty()) {
    return QString::fromStdString(CustomSetupValidator::combinedSetupProblem(issues));
  }
  // Loadable now: read back as a pasted position would be.
  const ChessBoard board = ChessBoard::fromSetup(setup);
  // The board is written as FEN for the side to move and imported again; any issue on import means
  // the position would not load.
  if (importPositionFen(board.toFen(setup.sideToMove)).issue) {
    return QStringLiteral("The position cannot be played.");
  }
  return std::nullopt;
}

}  // namespace zorvathan
