#pragma once

#include <QString>
#include <vector>

namespace zorvathan {

// Codes of the error log, grouped by area: 1000s local storage, 2000s online play and the game
// server, 3000s LAN play, 4000s the engine, 5000s store and update services, 6000s device
// services, 9000s global handlers. The numbers are part of the log format: never renumber.
enum class AppErrorCode {
  saveGameState = 1001,
  clearGameState = 1002,
  savedGameEntry = 1003,
  legacyAutosave = 1004,
  savedGamesDb = 1005,
  savedGamesJson = 1006,
  savedGameExport = 1007,
  mistakePuzzleEntry = 1008,
  mistakePuzzlesLoad = 1009,
  savedGameEvaluations = 1010,
  savedVariations = 1011,
  preferencesDamaged = 1012,
  savedGameRestore = 1013,
  preferencesWrite = 1014,
  instanceLock = 1030,
  onlineHeartbeat = 2001,
  onlineSignalRConnect = 2002,
  onlineLobbyPush = 2003,
  onlineSessionPush = 2004,
  onlineResync = 2005,
  onlineEventsCatchUp = 2006,
  onlinePresenceOn = 2007,
  onlineMoveSubmit = 2008,
  onlineFlagFallRefresh = 2009,
  onlinePresenceOff = 2010,
  onlineServerError = 2011,
  onlineNetworkError = 2012,
  onlineMoveRejected = 2013,
  onlineMoveNotSent = 2014,
  onlineMoveEventApply = 2015,
  onlineMoveListParse = 2016,
  onlineMovePlay = 2017,
  onlineEndPayload = 2018,
  lobbyEntryRefresh = 2019,
  lobbyProbe = 2020,
  lobbyPoll = 2021,
  lobbyAction = 2022,
  setupSubmit = 2023,
  serverVersion = 2024,
  serverErrorBody = 2025,
  appReportSend = 2026,
  lanHostStart = 3001,
  lanDiscoveryStart = 3002,
  lanConnect = 3003,
  lanDiscoveryReconnect = 3004,
  lanClientSocket = 3005,
  lanHostSocket = 3006,
  lanConnectAttempt = 3007,
  lanHostLookup = 3008,
  lanSocketClose = 3009,
  lanBadMessage = 3010,
  engineInit = 4001,
  engineUnavailable = 4002,
  engineHint = 4003,
  engineEvaluate = 4004,
  engineMoveApply = 4005,
  engineShutdown = 4006,
  reviewBestMove = 4007,
  reviewBetterMove = 4008,
  mistakePuzzleAnalyze = 4009,
  storeReviewListing = 5001,
  linuxUpdateCheck = 5005,
  audioCreate = 6001,
  audioStop = 6002,
  audioDispose = 6003,
  audioCacheClear = 6004,
  audioPlaybackStart = 6005,
  wakelock = 6008,
  haptics = 6009,
  toolkit = 9001,
  uncaught = 9002,
};

// Every code in declaration order.
const std::vector<AppErrorCode>& allAppErrorCodes();
int number(AppErrorCode value);
// "E" followed by the number, for example "E1001".
QString code(AppErrorCode value);

}  // namespace zorvathan
