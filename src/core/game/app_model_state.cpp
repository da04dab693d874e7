/*
 * Turns each of the two LAN enums into text of the form "TypeName.member" by indexing a table of
 * names with the enumerator's value.
 */
#include "core/game/app_model_state.h"

#include <array>

namespace zorvathan {

std::string lanMatchNoticeTypeToString(LanMatchNoticeType value) {
  static constexpr std::array<const char*, 6> names{
      "pausedLocal",   "pausedByPeer",     "resumedLocal",
      "resumedByPeer", "drawOfferedLocal", "drawDeclinedByPeer",
  };
  // The table follows the enum's declaration order, so a new or reordered enumerator needs the
  // same change here.
  return std::string("LanMatchNoticeType.") + names[static_cast<std::size_t>(value)];
}

std::string lanDisconnectReasonTypeToString(LanDisconnectReasonType value) {
  static constexpr std::array<const char*, 5> names{
      "defaultLost", "guestDisconnected", "hostDisconnected", "recovering", "recoveryFailed",
  };
  return std::string("LanDisconnectReasonType.") + names[static_cast<std::size_t>(value)];
}

}  // namespace zorvathan
