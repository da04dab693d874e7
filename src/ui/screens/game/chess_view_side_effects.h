#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "core/online/online_match_source.h"

namespace zorvathan {

class AppModel;
class ChessViewLocalState;
class ConfettiController;

// The game screen's one-shot reactions to what the models announce: the promotion, draw-offer
// and result dialogs and the celebration; and the passes that keep an online match in step with
// the game server. Each dialog effect marks itself in the screen's record at once (a pass may run
// several times in a frame) and does its work after the frame, when it checks again.
class ChessViewSideEffects {
 public:
  ChessViewSideEffects() = delete;

  static void maybeShowPromotionDialog(QWidget* screen, AppModel& model, ChessViewLocalState& state,
                                       std::function<QCoro::Task<>()> showPromotionDialog);
  static void maybeShowLanDrawOfferDialog(QWidget* screen, AppModel& model,
                                          ChessViewLocalState& state);
  static void maybeShowOnlineDrawOfferDialog(QWidget* screen, AppModel& model,
                                             ChessViewLocalState& state);
  static void maybeShowGameResultDialog(QWidget* screen, AppModel& model,
                                        ChessViewLocalState& state);
  static void scheduleConfettiSync(QWidget* screen, AppModel& model, ChessViewLocalState& state,
                                   ConfettiController& celebration);

  // ---- online synchronisation ----
  static void syncOnlineConnectionState(AppModel& model, const OnlineMatchSource& controller);
  static void maybeApplyOnlinePauseState(AppModel& model, OnlineMatchSource* controller);
  static void maybeSyncOnlineClocks(AppModel& model, OnlineMatchSource* controller);
  static void maybeApplyOnlineBackendMoves(AppModel& model, OnlineMatchSource* controller);
  static void maybeApplyOnlineBackendGameEnd(AppModel& model, OnlineMatchSource* controller);
  static void maybeCloseFinishedOnlineSession(AppModel& model, OnlineMatchSource* controller);
  // The five passes in their order.
  static void runOnlineSyncPasses(AppModel& model, OnlineMatchSource* controller);

  // True when the board must be rebuilt from the server.
  static bool applyBackendMoveDeltas(AppModel& model, const std::optional<QString>& myId,
                                     const std::vector<BackendGameSessionEvent>& moveEvents);
  // True when the board was rebuilt.
  static bool reconcileOnlineBoardWithServerFen(
      AppModel& model, bool catchUpInFlight, const std::optional<QString>& initialFen,
      std::int64_t moveEventCount,
      const std::function<std::optional<std::vector<QString>>()>& moveStrings,
      const QString& currentFen, std::optional<std::int64_t> pliesPlayed, bool forceReload);
  static void applyServerGameEnd(AppModel& model, const std::optional<QString>& myId,
                                 const std::optional<QString>& reason,
                                 const std::optional<QString>& termination,
                                 const std::optional<QString>& winnerUserId);

  static bool isMoveEvent(const BackendGameSessionEvent& event);
  // The local board's placement equals the FEN's, and so does the side to move when given.
  static bool boardInSyncWith(AppModel& model, const QString& fen);
};

}  // namespace zorvathan
