#pragma once

#include <concepts>
#include <optional>
#include <string>
#include <vector>

#include "rules/chess_piece.h"
#include "rules/custom_game_setup.h"
#include "rules/move.h"
#include "rules/move_meta.h"
#include "rules/player.h"

namespace zorvathan {

// K Q R B N A C Z; empty for a pawn; "?" for a promotion whose piece is not chosen.
std::string pieceTypeNotationLetter(std::optional<ChessPieceType> type);

// The file letter of a column: 'a' for 0.
char colToChar(int column);

// One move in algebraic notation, with "+" for check and "#" for a move after which the other
// side has no legal reply (unless the game ended otherwise, as by stalemate).
std::string moveToNotation(const MoveMeta& meta);

// "1. e4", "e5", "2. Nf3", …: the ply's position in the list decides its number, whoever moved
// first; then the result token when there is one.
std::vector<std::string> buildMoveListEntries(const std::vector<MoveMeta>& moveMetaList,
                                              const std::optional<std::string>& resultToken);

// The entries of a stored history, replayed on a new board from `setup` (the orthodox start
// without one). The replay knows no check or mate, so these entries carry no signs. A move
// that cannot be played (a tile off the board or nothing on its source tile) ends the list.
std::vector<std::string> buildMoveListEntriesForHistory(
    const std::vector<Move>& moves, const std::optional<std::string>& resultToken,
    const std::optional<CustomGameSetup>& setup);

// "1-0", "0-1" or "1/2-1/2"; none while the game runs. A drawn game is marked by `stalemate`;
// a decided game without a recorded winner is lost by the side to move.
std::optional<std::string> gameResultToken(bool gameOver, bool stalemate, Player turn,
                                           std::optional<Player> resultWinner);

// The same for a game session, read through its getters.
template <typename Session>
concept MoveListSession = requires(const Session& session) {
  { session.gameOver() } -> std::convertible_to<bool>;
  { session.stalemate() } -> std::convertible_to<bool>;
  { session.turn() } -> std::convertible_to<Player>;
  { session.resultWinner() } -> std::convertible_to<std::optional<Player>>;
  { session.moveMetaList() } -> std::convertible_to<const std::vector<MoveMeta>&>;
};

template <MoveListSession Session>
std::optional<std::string> gameResultToken(const Session& session) {
  return gameResultToken(session.gameOver(), session.stalemate(), session.turn(),
                         session.resultWinner());
}

template <MoveListSession Session>
std::vector<std::string> buildMoveListEntries(const Session& session) {
  return buildMoveListEntries(session.moveMetaList(), gameResultToken(session));
}

}  // namespace zorvathan
