/*
 * Lists every error code and turns each one into its log number and its printed form. The list is
 * built on the first call and then shared by reference. number casts a code to its enum value.
 * code puts "E" in front of that number, so code(AppErrorCode::lanConnect) gives "E3003".
 */
#include "core/platform/app_error_code.h"

namespace zorvathan {

const std::vector<AppErrorCode>& allAppErrorCodes() {
  using E = AppErrorCode;
  // This list is kept by hand in step with the enum, so a code added to the enum but not here is
  // left out of anything that walks this list. Entries follow declaration order, so numbers rise
  // within each area.
  static const std::vector<AppErrorCode> codes{
      E::saveGameState,
      E::clearGameState,
      E::savedGameEntry,
      E::legacyAutosave,
      E::savedGamesDb,
      E::savedGamesJson,
      E::savedGameExport,
      E::mistakePuzzleEntry,
      E::mistakePuzzlesLoad,
      E::savedGameEvaluations,
      E::savedVariations,
      E::preferencesDamaged,
      E::savedGameRestore,
      E::preferencesWrite,
      E::instanceLock,
      E::onlineHeartbeat,
      E::onlineSignalRConnect,
      E::onlineLobbyPush,
      E::onlineSessionPush,
      E::onlineResync,
      E::onlineEventsCatchUp,
      E::onlinePresenceOn,
      E::onlineMoveSubmit,
      E::onlineFlagFallRefresh,
      E::onlinePresenceOff,
      E::onlineServerError,
      E::onlineNetworkError,
      E::onlineMoveRejected,
      E::onlineMoveNotSent,
      E::onlineMoveEventApply,
      E::onlineMoveListParse,
      E::onlineMovePlay,
      E::onlineEndPayload,
      E::lobbyEntryRefresh,
      E::lobbyProbe,
      E::lobbyPoll,
      E::lobbyAction,
      E::setupSubmit,
      E::serverVersion,
      E::serverErrorBody,
      E::appReportSend,
      E::lanHostStart,
      E::lanDiscoveryStart,
      E::lanConnect,
      E::lanDiscoveryReconnect,
      E::lanClientSocket,
      E::lanHostSocket,
      E::lanConnectAttempt,
      E::lanHostLookup,
      E::lanSocketClose,
      E::lanBadMessage,
      E::engineInit,
      E::engineUnavailable,
      E::engineHint,
      E::engineEvaluate,
      E::engineMoveApply,
      E::engineShutdown,
      E::reviewBestMove,
      E::reviewBetterMove,
      E::mistakePuzzleAnalyze,
      E::storeReviewListing,
      E::linuxUpdateCheck,
      E::audioCreate,
      E::audioStop,
      E::audioDispose,
      E::audioCacheClear,
      E::audioPlaybackStart,
      E::wakelock,
      E::haptics,
      E::toolkit,
      E::uncaught,
  };
  return codes;
}

// The enum values are the log numbers themselves, so the cast is the whole conversion:
// saveGameState gives 1001.
int number(AppErrorCode value) {
  return static_cast<int>(value);
}

QString code(AppErrorCode value) {
  return QStringLiteral("E%1").arg(number(value));
}

}  // namespace zorvathan
