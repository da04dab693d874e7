#pragma once

#include <chrono>

namespace zorvathan {

// Every duration of a LAN session. The defaults are the game's; tests pass short ones.
struct LanTimings {
  std::chrono::milliseconds heartbeat{1000};
  std::chrono::milliseconds hostSnapshot{1000};
  std::chrono::milliseconds watchdog{4000};
  // At a match start and after each state sync the guest receives.
  std::chrono::milliseconds watchdogAfterSync{3000};
  int hostMissedUpdateLimit = 2;
  std::chrono::milliseconds reconnectDelay{2000};
  std::chrono::milliseconds reconnectWindow{30000};
  std::chrono::milliseconds discoverySearch{4000};
  std::chrono::milliseconds finishAckWait{3000};
  // A connection that never says hello would hold the single guest seat.
  std::chrono::milliseconds helloDeadline{10000};
  // One connect attempt; the system's own can hang for minutes, longer than the reconnect window.
  std::chrono::milliseconds connectAttempt{5000};
  std::chrono::milliseconds socketCloseLimit{2000};
};

}  // namespace zorvathan
