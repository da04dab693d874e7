/*
 * Reads summary facts from a descriptor's optional state object. Each accessor treats a missing
 * state, a missing key or a value of another JSON type as its neutral answer (false, zero or none)
 * rather than throwing.
 */
#include "core/persistence/saved_game_descriptor.h"

#include <limits>

namespace zorvathan {

bool SavedGameDescriptor::isSetupPreset() const {
  if (!state) return false;
  const auto found = state->find("setupPreset");
  return found != state->end() && found->is_boolean() && found->get<bool>();
}

int SavedGameDescriptor::moveCount() const {
  if (!state) return 0;
  const auto found = state->find("moves");
  return found != state->end() && found->is_array() ? static_cast<int>(found->size()) : 0;
}

// The first key that holds a boolean decides. With finishedGameLocked false and gameOver true the
// answer is false; gameOver is consulted only when finishedGameLocked is absent or not a boolean.
bool SavedGameDescriptor::isFinished() const {
  if (!state) return false;
  for (const char* key : {"finishedGameLocked", "gameOver"}) {
    const auto found = state->find(key);
    if (found != state->end() && found->is_boolean()) return found->get<bool>();
  }
  return false;
}

std::optional<int> SavedGameDescriptor::playerCount() const {
  if (!state) return std::nullopt;
  const auto found = state->find("playerCount");
  if (found == state->end() || !found->is_number_integer()) return std::nullopt;
  const auto value = found->get<std::int64_t>();
  // A stored 3000000000 fits in int64 but not in int, so it gives none rather than a wrapped
  // number.
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
    return std::nullopt;
  }
  return static_cast<int>(value);
}

}  // namespace zorvathan
