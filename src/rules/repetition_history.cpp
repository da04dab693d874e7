/*
 * Keeps a private board in step with a game's move stack and counts its positions by key.
 * highestCount keeps the longest common prefix of followed plies and the stack, takes back the
 * rest and plays what is new. Each position passes through _record, which appends its key and the
 * running maximum, and _takeBack removes exactly those entries. _keys and _highest thus hold one
 * entry more than _followed, for the start.
 */
#include "rules/repetition_history.h"

#include <algorithm>
#include <cstddef>

#include "rules/automatic_draw.h"

namespace zorvathan {

std::int64_t RepetitionHistory::highestCount(const std::vector<MoveStackObject>& moves,
                                             const std::optional<CustomGameSetup>& setup) {
  // A changed setup voids every followed ply and count.
  if (!_started || _setup != setup) _restart(setup);
  // Checking every followed ply against the stack is a pointer comparison or a few per ply,
  // far below replaying them, and catches a changed game whatever was queried in between.
  std::size_t same = 0;
  while (same < _followed.size() && same < moves.size() && _followed[same] == moves[same]) ++same;
  while (_followed.size() > same) _takeBack();
  for (std::size_t index = same; index < moves.size(); ++index) _play(moves[index]);
  // Never empty: _restart records the start position.
  return _highest.back();
}

void RepetitionHistory::_restart(const std::optional<CustomGameSetup>& setup) {
  _setup = setup;
  _board = setup ? ChessBoard::fromSetup(*setup) : ChessBoard();
  _startSide = setup ? setup->sideToMove : Player::player1;
  _followed.clear();
  _keys.clear();
  _highest.clear();
  _counts.clear();
  _started = true;
  _record();
}

void RepetitionHistory::_play(const MoveStackObject& entry) {
  // A ply without a chosen piece is played with the placeholder type.
  const ChessPieceType promotionType = entry.promotionType.value_or(ChessPieceType::promotion);
  _board.push(Move{entry.move.from, entry.move.to, promotionType}, false, promotionType);
  _followed.push_back(entry);
  _record();
}

void RepetitionHistory::_takeBack() {
  _board.pop();
  _followed.pop_back();
  // Zero counts are erased, so the map holds only positions still in the game.
  if (--_counts[_keys.back()] == 0) _counts.erase(_keys.back());
  _keys.pop_back();
  _highest.pop_back();
}

void RepetitionHistory::_record() {
  // The side to move alternates from the start side: one ply from player1 leaves player2 to move.
  const Player side = _followed.size() % 2 == 0 ? _startSide : oppositePlayer(_startSide);
  std::string key = repetitionKey(_board, side);
  const std::int64_t count = ++_counts[key];
  // A running maximum: counts 1, 1, 2 give 1, 1, 2, and taking back the last ply restores 1.
  _highest.push_back(std::max(count, _highest.empty() ? count : _highest.back()));
  _keys.push_back(std::move(key));
}

}  // namespace zorvathan
