/*
 * Converts between the server's error-code strings and ApiErrorCode through one table, whose row i
 * holds the wire string and the readable name of the enumerator with value i. Parsing scans the
 * rows for an exact match. The name and wire lookups index the table directly, and any value at or
 * past its end, which is unknown, falls back.
 */
#include "core/online/api_error_code.h"

#include <array>
#include <utility>

namespace zorvathan {

namespace {

// One row: the code as the server writes it and the enumerator's name.
struct CodeNames {
  const char* wire;
  const char* name;
};

// Indexed by the enumeration's values, which follow the wire codes' order.
constexpr std::array<CodeNames, 27> kCodes{{
    {"VALIDATION_FAILED", "validationFailed"},
    {"FORBIDDEN", "forbidden"},
    {"INTERNAL_ERROR", "internalError"},
    {"USER_NOT_FOUND", "userNotFound"},
    {"DISPLAY_NAME_TAKEN", "displayNameTaken"},
    {"PUBLIC_ID_TAKEN", "publicIdTaken"},
    {"EMAIL_TAKEN", "emailTaken"},
    {"LOBBY_NOT_FOUND", "lobbyNotFound"},
    {"LOBBY_FULL", "lobbyFull"},
    {"NOT_A_PARTICIPANT", "notAParticipant"},
    {"LOBBY_SETUP_CLOSED", "lobbySetupClosed"},
    {"SETUP_ALREADY_LOCKED", "setupAlreadyLocked"},
    {"SETUP_INVALID", "setupInvalid"},
    {"SETUP_REQUIRED_BEFORE_READY", "setupRequiredBeforeReady"},
    {"READY_NOT_ALLOWED", "readyNotAllowed"},
    {"SESSION_NOT_FOUND", "sessionNotFound"},
    {"SESSION_NOT_ACCEPTING_MOVES", "sessionNotAcceptingMoves"},
    {"SESSION_PAUSED", "sessionPaused"},
    {"MOVE_REJECTED", "moveRejected"},
    {"TIME_EXPIRED", "timeExpired"},
    {"GAME_COMPLETION_INVALID", "gameCompletionInvalid"},
    {"RESUME_NOT_OWNER", "resumeNotOwner"},
    {"PAUSE_BUDGET_SPENT", "pauseBudgetSpent"},
    {"DRAW_NOT_ACTIVE", "drawNotActive"},
    {"DRAW_ALREADY_PENDING", "drawAlreadyPending"},
    {"DRAW_NONE_PENDING", "drawNonePending"},
    {"DRAW_OWN_OFFER", "drawOwnOffer"},
}};

// Ties the row count to the number of enumerators before unknown, so adding one without a row
// fails to build; the order of the rows is not checked.
static_assert(kCodes.size() == std::size_t(ApiErrorCode::unknown));

}  // namespace

ApiErrorCode parseApiErrorCode(const std::optional<QString>& code) {
  // An absent code gives unknown without scanning.
  if (!code) return ApiErrorCode::unknown;
  for (std::size_t i = 0; i < kCodes.size(); ++i) {
    // Case matters: "time_expired" matches no row and gives unknown.
    if (*code == QLatin1String(kCodes[i].wire)) return ApiErrorCode(i);
  }
  return ApiErrorCode::unknown;
}

QString apiErrorCodeName(ApiErrorCode code) {
  const auto index = std::size_t(code);
  // unknown sits one past the last row, so it gets the fixed name "unknown".
  if (index >= kCodes.size()) return QStringLiteral("unknown");
  return QLatin1String(kCodes[index].name);
}

QString apiErrorWireCode(ApiErrorCode code) {
  const auto index = std::size_t(code);
  if (index >= kCodes.size()) return {};
  return QLatin1String(kCodes[index].wire);
}

}  // namespace zorvathan
