#pragma once

#include <QDateTime>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/analysis/game_review.h"
#include "rules/move.h"

namespace zorvathan {

// A position from one of the user's games where they went wrong: the move played there and
// the better one, with what best play keeps for the side to move. The FEN names the puzzle.
struct MistakePuzzle {
  std::string fen;
  std::string played;
  Move best;
  std::string bestNotation;
  double bestShare = 0;
  MoveMark mark = MoveMark::mistake;
  QDateTime savedAt;
  // The game it comes from: its first position, all its moves and where the mistake stands.
  std::optional<std::string> gameStart;
  std::optional<std::vector<std::string>> gameMoves;
  std::optional<int> ply;

  nlohmann::ordered_json toJson() const;
  // None when the value is not a usable puzzle (a broken entry is also recorded in the error
  // log) or was marked solved.
  static std::optional<MistakePuzzle> fromJson(const nlohmann::ordered_json& value);

  bool operator==(const MistakePuzzle& other) const;
};

}  // namespace zorvathan
