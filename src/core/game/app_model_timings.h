#pragma once

#include <chrono>
#include <optional>

namespace zorvathan {

// The waits of AppModel's running game, fixed when the model is made; tests shorten them.
struct AppModelTimings {
  // Before the engine's reply in a game against a person.
  std::chrono::milliseconds personReplyDelay{500};
  // Caps the engine's think time per move and of the evaluation searches; none leaves them as
  // the difficulty sets them.
  std::optional<int> thinkTimeCapMs = std::nullopt;
  // How long a player's pause of a LAN match lasts.
  std::chrono::milliseconds lanPauseLimit{60000};
  // From a change of the running game to its autosave write (the latest change wins).
  std::chrono::milliseconds autosaveDelay{250};
};

}  // namespace zorvathan
