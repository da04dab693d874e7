#pragma once

#include <QString>
#include <optional>

namespace zorvathan {

// The game server's error codes, in the order of its wire codes ("VALIDATION_FAILED" ...);
// `unknown` stands for an absent or unrecognised code.
enum class ApiErrorCode {
  validationFailed,
  forbidden,
  internalError,
  userNotFound,
  displayNameTaken,
  publicIdTaken,
  emailTaken,
  lobbyNotFound,
  lobbyFull,
  notAParticipant,
  lobbySetupClosed,
  setupAlreadyLocked,
  setupInvalid,
  setupRequiredBeforeReady,
  readyNotAllowed,
  sessionNotFound,
  sessionNotAcceptingMoves,
  sessionPaused,
  moveRejected,
  timeExpired,
  gameCompletionInvalid,
  resumeNotOwner,
  pauseBudgetSpent,
  drawNotActive,
  drawAlreadyPending,
  drawNonePending,
  drawOwnOffer,
  unknown,
};

// The code of a wire code, compared exactly; none or an unknown code gives `unknown`.
ApiErrorCode parseApiErrorCode(const std::optional<QString>& code);
// The value's name, as in "timeExpired".
QString apiErrorCodeName(ApiErrorCode code);
// The wire code of a value ("TIME_EXPIRED"); empty for `unknown`. The stand-in server sends it.
QString apiErrorWireCode(ApiErrorCode code);

}  // namespace zorvathan
