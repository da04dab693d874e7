#include <map>
#include <sstream>

#include "core/game/app_model.h"
#include "core/game/game_controller.h"

namespace zorvathan {

namespace {

bool isMajorOrPawn(ChessPieceType type) {
  switch (type) {
    case ChessPieceType::pawn:
    case ChessPieceType::rook:
    case ChessPieceType::queen:
    case ChessPieceType::archbishop:
    case ChessPieceType::chancellor:
    case ChessPieceType::amazon: return true;
    default: return false;
  }
}

struct MinorCount {
  int knights = 0;
  int bishops = 0;
  bool heavy = false;
  int total() const { return knights + bishops; }
};

MinorCount countMaterial(const ChessBoard& board, Player side) {
  MinorCount count;
  for (const ChessPiecePtr& piece : board.piecesOf(side)) {
    if (piece->type == ChessPieceType::king) continue;
    if (isMajorOrPawn(piece->type)) count.heavy = true;
    if (piece->type == ChessPieceType::knight) ++count.knights;
    if (piece->type == ChessPieceType::bishop) ++count.bishops;
  }
  return count;
}

}  // namespace

std::string AppModel::_positionKey(const ChessBoard& board, Player sideToMove) {
  std::istringstream fields(board.toFen(sideToMove));
  std::string key;
  std::string field;
  for (int i = 0; i < 4 && fields >> field; ++i) {
    if (i > 0) key += ' ';
    key += field;
  }
  return key;
}

std::int64_t AppModel::repetitionCount() const {
  if (!_gameController) return 0;
  ChessBoard scratch = _customSetup ? ChessBoard::fromSetup(*_customSetup) : ChessBoard();
  Player side = _customSetup ? _customSetup->sideToMove : Player::player1;
  std::map<std::string, std::int64_t> counts;
  std::int64_t highest = ++counts[_positionKey(scratch, side)];
  for (const MoveStackObject& entry : _gameController->board.moveStack) {
    scratch.push(Move{entry.move.from, entry.move.to,
                      entry.promotionType.value_or(ChessPieceType::promotion)},
                 false, entry.promotionType.value_or(ChessPieceType::promotion));
    side = oppositePlayer(side);
    highest = std::max(highest, ++counts[_positionKey(scratch, side)]);
  }
  return highest;
}

std::int64_t AppModel::halfmoveClock() const {
  if (!_gameController) return 0;
  std::int64_t count = 0;
  for (const MoveStackObject& entry : _gameController->board.moveStack) {
    const bool pawnMove = entry.movedPiece && entry.movedPiece->type == ChessPieceType::pawn;
    // A promoted pawn has its new type by now; the undo record still knows it was a pawn.
    if (pawnMove || entry.promotion || entry.targetPiece) {
      count = 0;
    } else {
      ++count;
    }
  }
  return count;
}

bool AppModel::hasSeventyFiveMoveAutomaticDraw() const {
  return _gameController &&
         _gameController->board.rulesProfile == ZorvathanRulesProfile::standard &&
         halfmoveClock() >= 150;
}

bool AppModel::hasInsufficientMaterialDraw() const {
  if (!_gameController) return false;
  const ChessBoard& board = _gameController->board;
  if (board.rulesProfile != ZorvathanRulesProfile::standard) return false;
  const MinorCount white = countMaterial(board, Player::player1);
  const MinorCount black = countMaterial(board, Player::player2);
  if (white.heavy || black.heavy) return false;
  const int w = white.total();
  const int b = black.total();
  if (w == 0 && b == 0) return true;
  if ((w == 1 && b == 0) || (w == 0 && b == 1)) return true;
  if (white.knights == 2 && white.bishops == 0 && b == 0) return true;
  if (black.knights == 2 && black.bishops == 0 && w == 0) return true;
  return w == 1 && b == 1;
}

std::optional<GameEndReason> AppModel::automaticDrawReason() const {
  if (hasFivefoldRepetition()) return GameEndReason::fivefoldRepetition;
  if (hasSeventyFiveMoveAutomaticDraw()) return GameEndReason::seventyFiveMoveRule;
  if (hasInsufficientMaterialDraw()) return GameEndReason::insufficientMaterial;
  return std::nullopt;
}

void AppModel::refreshDrawState(bool endGameIfAutomatic) {
  const std::optional<GameEndReason> reason = automaticDrawReason();
  GameSessionController& session = *_gameSession;
  if (!reason || session.gameOver()) {
    const GameEndReason published = session.endReason();
    if (!session.gameOver() && (published == GameEndReason::fivefoldRepetition ||
                                published == GameEndReason::seventyFiveMoveRule ||
                                published == GameEndReason::insufficientMaterial)) {
      session.setStalemate(false);
      session.setEndReason(GameEndReason::none);
    }
    return;
  }
  session.setStalemate(true);
  session.setEndReason(*reason);
  if (endGameIfAutomatic) endGame(true);
}

bool AppModel::isLightSquare(int tile) {
  return tile % 2 == (tile / 8) % 2;
}

bool AppModel::hasInsufficientMatingMaterial(const ChessBoard& board, Player side) {
  std::vector<ChessPiecePtr> rest;
  for (const ChessPiecePtr& piece : board.piecesOf(side)) {
    if (piece->type != ChessPieceType::king) rest.push_back(piece);
  }
  if (rest.empty()) return true;
  int bishops = 0;
  int knights = 0;
  for (const ChessPiecePtr& piece : rest) {
    if (isMajorOrPawn(piece->type)) return false;
    if (piece->type == ChessPieceType::bishop) ++bishops;
    if (piece->type == ChessPieceType::knight) ++knights;
  }
  if (bishops == 1 && knights == 0) return true;
  if (knights == 1 && bishops == 0) return true;
  if (knights == 2 && bishops == 0) return true;
  if (knights >= 1 || bishops == 0) return false;
  std::optional<bool> colour;
  for (const ChessPiecePtr& piece : rest) {
    if (piece->type != ChessPieceType::bishop) continue;
    const bool light = isLightSquare(piece->tile);
    if (!colour) colour = light;
    if (*colour != light) return false;
  }
  return true;
}

Player AppModel::_resolveTimeoutWinner() const {
  const auto tiny = std::chrono::microseconds(1);
  if (_timers->timeLimit() != 0 && _timers->player1Remaining() < tiny) return Player::player2;
  if (_timers->timeLimit() != 0 && _timers->player2Remaining() < tiny) return Player::player1;
  return oppositePlayer(_gameSession->turn());
}

void AppModel::handleTimeExpired() {
  if (_gameSession->gameOver()) return;
  if (_onlineState.active || (_lanState.active && !_lanState.isHost)) {
    _timers->pause();
    notifyListeners();
    return;
  }
  const Player other = oppositePlayer(_gameSession->turn());
  const bool cannotMate =
      _gameController && hasInsufficientMatingMaterial(_gameController->board, other);
  if (cannotMate) {
    _gameSession->setStalemate(true);
    _gameSession->setEndReason(GameEndReason::timeoutInsufficientMaterial);
  } else {
    _gameSession->setStalemate(false);
    _gameSession->setEndReason(GameEndReason::timeout);
  }
  endGame();
}

}  // namespace zorvathan
