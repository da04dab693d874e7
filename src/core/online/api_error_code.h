#pragma once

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

}  // namespace zorvathan
