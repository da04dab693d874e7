/*
 * Brings the local online game in line with the server's session on each sync pass: pause state,
 * clocks, move events, game end and draw answers, then leaves the session once the game is
 * finished. runOnlineSyncPasses calls the passes in that order, so the end pass sees the board
 * after the latest moves and the closing pass sees an end set in the same run. Other players'
 * moves are played one by one from the model's count of applied move events. When that fails, or
 * the board disagrees with the server FEN, the board is rebuilt by replaying all moves from the
 * start FEN, or else restarted from the current FEN. The server's end reports become local end
 * reasons.
 */
#include <nlohmann/json.hpp>
#include <algorithm>

#include <exception>
#include <stdexcept>

#include "core/game/app_model.h"
#include "core/persistence/game_state_storage.h"
#include "core/platform/app_log.h"
#include "core/platform/recorded_task.h"
#include "ui/screens/game/chess_view_side_effects.h"

namespace zorvathan {

namespace {

using Json = nlohmann::json;

// A FEN field holding this value is treated like an empty one.
constexpr const char* kHiddenSetupPending = "hidden-setup-pending-reveal";

// The first space-separated FEN field, the piece placement; the counters and castling fields are
// left out.
QString fenPlacement(const QString& fen) {
  return fen.section(QLatin1Char(' '), 0, 0);
}

// Fewer than two fields gives no side; any second field other than "w" counts as player2.
std::optional<Player> fenSideToMove(const QString& fen) {
  const QStringList fields = fen.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (fields.size() < 2) return std::nullopt;
  return fields[1] == QLatin1String("w") ? Player::player1 : Player::player2;
}

// The payload as a JSON object; throws when it is not one.
Json payloadObject(const BackendGameSessionEvent& event) {
  // A malformed payload makes the JSON parser throw; a non-object throws here, so callers handle
  // both alike.
  Json payload = Json::parse(event.payloadJson.toStdString());
  if (!payload.is_object()) throw std::runtime_error("The event payload is not a JSON object.");
  return payload;
}

// A missing key and a non-string value both give nullopt.
std::optional<QString> textOf(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return QString::fromStdString(found->get<std::string>());
}

// All or nothing: one event without a readable move gives nullopt for the whole list, and the
// caller restarts from the current FEN instead of replaying.
std::optional<std::vector<QString>> moveStringsFromEvents(
    const std::vector<BackendGameSessionEvent>& moveEvents) {
  std::vector<QString> moves;
  for (const BackendGameSessionEvent& event : moveEvents) {
    try {
      const std::optional<QString> move = textOf(payloadObject(event), "move");
      if (!move) return std::nullopt;
      moves.push_back(*move);
    } catch (const std::exception& error) {
      AppLog::record(AppErrorCode::onlineMoveListParse, error);
      return std::nullopt;
    }
  }
  return moves;
}

// Plays a server move; a move the board refuses is an error like an unreadable one.
void playServerMove(AppModel& model, const QString& text) {
  GameController* controller = model.gameController();
  if (!controller) throw std::runtime_error("No game to play the move on.");
  const Move move = GameStateStorage::parseMoveString(text.toStdString());
  // Throwing ends a replay at the first refused move.
  if (!controller->applyResolvedEngineMove(move)) {
    throw std::runtime_error("The board refused the server's move " + text.toStdString() + ".");
  }
}

void restartFromServerFen(AppModel& model, const QString& fen) {
  const std::optional<CustomGameSetup> setup =
      GameStateStorage::parseFenToCustomSetup(fen.toStdString());
  // An unreadable FEN is logged and the board is left as it is.
  if (!setup) {
    AppLog::record(AppErrorCode::onlineMovePlay,
                   QStringLiteral("The server position cannot be read: ") + fen);
    return;
  }
  model.restartCustomGameInPlace(*setup, false);
}

bool rebuildOnlineBoardByReplay(AppModel& model, const QString& initialFen,
                                const std::vector<QString>& moves, const QString& currentFen) {
  // The moves were heard as they came; the user's sound setting stays as it is.
  const AudioService::Silence replaying = model.silenceSounds();
  bool result = false;
  try {
    const std::optional<CustomGameSetup> setup =
        GameStateStorage::parseFenToCustomSetup(initialFen.toStdString());
    if (!setup) throw std::runtime_error("The server's start position cannot be read.");
    model.restartCustomGameInPlace(*setup, false);
    // With no controller after the restart, nothing is played and the result stays false.
    if (model.gameController()) {
      // True only when every move was accepted and the board then matches the current FEN in
      // placement and side to move.
      for (const QString& move : moves) playServerMove(model, move);
      result = ChessViewSideEffects::boardInSyncWith(model, currentFen);
    }
  } catch (const std::exception& error) {
    AppLog::record(AppErrorCode::onlineMovePlay, error);
    result = false;
  }
  return result;
}

// Sounds once when the reload brings the board past what had been applied. Example: 10 applied
// before and 12 events gives a sound; 12 before with 12 events and 12 plies gives none.
void playMoveSoundForReloadedPlies(AppModel& model, std::int64_t moveEventCount,
                                   std::optional<std::int64_t> pliesPlayed,
                                   std::int64_t appliedBefore) {
  std::int64_t target = moveEventCount;
  if (pliesPlayed && *pliesPlayed > target) target = *pliesPlayed;
  if (appliedBefore < target) model.playMovedSound();
}

bool displayedClockAtZero(AppModel& model) {
  TimerService& timers = model.timers();
  // A time limit of 0 means no clock, so an untimed game never counts as run out.
  return timers.timeLimit() != 0 &&
         (timers.player1Remaining().count() <= 0 || timers.player2Remaining().count() <= 0);
}

}  // namespace

bool ChessViewSideEffects::isMoveEvent(const BackendGameSessionEvent& event) {
  return event.eventType == QLatin1String("move_accepted") ||
         event.eventType == QLatin1String("MoveSubmitted");
}

// Only the placement and the side to move are compared; castling rights, en passant and the
// counters are ignored. A FEN without a side field matches either side.
bool ChessViewSideEffects::boardInSyncWith(AppModel& model, const QString& fen) {
  GameController* controller = model.gameController();
  if (!controller) return false;
  const Player turn = model.gameSession().turn();
  const QString local = QString::fromStdString(controller->board.toFen(turn));
  if (fenPlacement(local) != fenPlacement(fen)) return false;
  const std::optional<Player> side = fenSideToMove(fen);
  return !side || *side == turn;
}

void ChessViewSideEffects::syncOnlineConnectionState(AppModel& model,
                                                     const OnlineMatchSource& controller) {
  model.setOnlineConnectionProblem(controller.connectionLostSince().has_value());
}

void ChessViewSideEffects::runOnlineSyncPasses(AppModel& model, OnlineMatchSource* controller) {
  maybeApplyOnlinePauseState(model, controller);
  maybeSyncOnlineClocks(model, controller);
  maybeApplyOnlineBackendMoves(model, controller);
  maybeApplyOnlineBackendGameEnd(model, controller);
  maybeCloseFinishedOnlineSession(model, controller);
}

void ChessViewSideEffects::maybeApplyOnlinePauseState(AppModel& model,
                                                      OnlineMatchSource* controller) {
  if (!model.networkMatch().isOnline() || !controller) return;
  const std::optional<BackendGameSession> session = controller->session();
  if (!session) return;
  const std::optional<QString> myId = controller->currentUserId();
  // A pause counts only while the session is active.
  const bool paused = session->isPaused && session->status == QLatin1String("Active");
  const bool pausedByMe = session->pausedByUserId && myId && *session->pausedByUserId == *myId;
  for (const BackendGameSessionPlayer& player : session->players) {
    // Once the local user's pause has been used, further pauses are blocked.
    if (myId && player.userId == *myId) {
      model.setOnlinePauseBlocked(player.pauseUsedAtUtc.has_value());
    }
  }
  model.applyOnlinePauseState(paused, pausedByMe);
}

void ChessViewSideEffects::maybeSyncOnlineClocks(AppModel& model, OnlineMatchSource* controller) {
  if (!model.networkMatch().isOnline() || !controller) return;
  const std::optional<BackendGameSession> session = controller->session();
  // Clocks are synced only when the server gives both.
  if (!session || !session->whiteRemainingMs || !session->blackRemainingMs) return;
  model.syncOnlineClocks(*session->whiteRemainingMs, *session->blackRemainingMs);
}

void ChessViewSideEffects::maybeApplyOnlineBackendMoves(AppModel& model,
                                                        OnlineMatchSource* controller) {
  if (!model.networkMatch().isOnline() || !controller || !model.gameController()) return;
  const std::optional<BackendGameSession> session = controller->session();
  std::vector<BackendGameSessionEvent> moveEvents;
  for (const BackendGameSessionEvent& event : controller->sessionEvents()) {
    if (isMoveEvent(event)) moveEvents.push_back(event);
  }
  // Deltas come first; a failed delta forces the reconcile below to reload.
  const bool forceReload = applyBackendMoveDeltas(model, controller->currentUserId(), moveEvents);
  if (!session) return;
  // The server has played more plies than events arrived; more events are requested, and the
  // reconcile waits while that request runs unless a reload is forced.
  if (session->pliesPlayed && std::int64_t(moveEvents.size()) < *session->pliesPlayed) {
    controller->requestEventsCatchUp();
  }
  if (session->currentFen) {
    reconcileOnlineBoardWithServerFen(
        model, controller->isEventsCatchUpInFlight(), session->initialFen,
        std::int64_t(moveEvents.size()),
        [&moveEvents] { return moveStringsFromEvents(moveEvents); }, *session->currentFen,
        session->pliesPlayed, forceReload);
  }
}

bool ChessViewSideEffects::applyBackendMoveDeltas(
    AppModel& model, const std::optional<QString>& myId,
    const std::vector<BackendGameSessionEvent>& moveEvents) {
  if (!model.gameController()) return false;
  // The count is clamped so a shorter event list than the count never starts the loop past its
  // end.
  std::int64_t applied =
      std::min(model.networkMatch().online.appliedMoveEvents, std::int64_t(moveEvents.size()));
  model.setAppliedOnlineMoveEvents(applied);
  for (std::size_t i = std::size_t(applied); i < moveEvents.size(); ++i) {
    const BackendGameSessionEvent& event = moveEvents[i];
    // The user's own moves are counted as applied without being played.
    if (myId && event.actorUserId == myId) {
      model.setAppliedOnlineMoveEvents(++applied);
      continue;
    }
    try {
      const std::optional<QString> move = textOf(payloadObject(event), "move");
      // A missing move stops here and forces a reload; the count stays on this event, so it is
      // read again on the next pass.
      if (!move) return true;
      playServerMove(model, *move);
      model.setAppliedOnlineMoveEvents(++applied);
    } catch (const std::exception& error) {
      AppLog::record(AppErrorCode::onlineMoveEventApply, error);
      // The same for an event that cannot be parsed or played.
      return true;
    }
  }
  return false;
}

bool ChessViewSideEffects::reconcileOnlineBoardWithServerFen(
    AppModel& model, bool catchUpInFlight, const std::optional<QString>& initialFen,
    std::int64_t moveEventCount,
    const std::function<std::optional<std::vector<QString>>()>& moveStrings,
    const QString& currentFen, std::optional<std::int64_t> pliesPlayed, bool forceReload) {
  if (currentFen.isEmpty() || currentFen == QLatin1String(kHiddenSetupPending)) return false;
  GameController* controller = model.gameController();
  if (!controller) return false;
  const std::int64_t appliedBefore = model.networkMatch().online.appliedMoveEvents;
  const bool inSync = boardInSyncWith(model, currentFen);
  // Moves on the redo stack count too, so a board stepped back for review is not taken as behind.
  const std::int64_t boardMoves =
      std::int64_t(controller->board.moveStack.size() + controller->board.redoStack.size());
  // In sync and holding at least as many moves as events: nothing to do.
  if (!forceReload && inSync && boardMoves >= moveEventCount) return false;
  // Unless forced, no reload while the user's own move is being sent, while the server's ply count
  // trails the events, or while a catch-up runs.
  if (!forceReload && (model.networkMatch().moveSubmissionPending ||
                       (pliesPlayed && *pliesPlayed < moveEventCount) || catchUpInFlight)) {
    return false;
  }
  std::optional<QString> initial = initialFen;
  // A missing, empty or pending start FEN rules out a replay.
  if (initial && (initial->isEmpty() || *initial == QLatin1String(kHiddenSetupPending))) {
    initial.reset();
  }
  std::optional<std::vector<QString>> moves;
  if (initial) moves = moveStrings();
  if (!initial || !moves) {
    // No replay is possible, and a board that already matches is kept, with its history.
    if (!forceReload && inSync) return false;
    restartFromServerFen(model, currentFen);
  } else if (!rebuildOnlineBoardByReplay(model, *initial, *moves, currentFen)) {
    // A failed replay falls back to the current FEN, losing the move history.
    restartFromServerFen(model, currentFen);
  }
  // Whichever path ran, every event now counts as applied.
  model.setAppliedOnlineMoveEvents(moveEventCount);
  playMoveSoundForReloadedPlies(model, moveEventCount, pliesPlayed, appliedBefore);
  model.notifyListeners();
  return true;
}

void ChessViewSideEffects::maybeApplyOnlineBackendGameEnd(AppModel& model,
                                                          OnlineMatchSource* controller) {
  if (!model.networkMatch().isOnline() || !controller) return;
  const std::optional<BackendGameSession> session = controller->session();
  const std::optional<QString> myId = controller->currentUserId();
  const auto mine = [&](const BackendGameSessionEvent& event) {
    return myId && event.actorUserId == myId;
  };
  // The user's own move may be the one that ends the game, and the server's news of the end can
  // come before its answer to the move: the end waits until that move is on the board (or was
  // refused), or the mating move would never be shown.
  const bool ending = !model.isGameFinished() && !model.networkMatch().moveSubmissionPending;
  for (const BackendGameSessionEvent& event : controller->sessionEvents()) {
    const QString& type = event.eventType;
    if (type == QLatin1String("match_resigned") && ending) {
      // Without a recorded local side, player1 is assumed.
      const Player local = model.networkMatch().localPlayer.value_or(Player::player1);
      // The side passed is the actor's: the local side if the user resigned, otherwise the
      // opponent.
      model.endMatchByResignation(mine(event) ? local : oppositePlayer(local));
      return;
    }
    if (type == QLatin1String("session_completed") && ending) {
      Json payload = Json::object();
      try {
        // An unreadable payload is logged and the session's own fields are used instead.
        payload = payloadObject(event);
      } catch (const std::exception& error) {
        AppLog::record(AppErrorCode::onlineEndPayload, error);
      }
      std::optional<QString> termination = textOf(payload, "termination");
      if (!termination && session) termination = session->termination;
      std::optional<QString> winner = textOf(payload, "winnerUserId");
      if (!winner && session) winner = session->winnerUserId;
      applyServerGameEnd(model, myId, textOf(payload, "reason"), termination, winner);
      return;
    }
    if (type == QLatin1String("draw_offer") && !mine(event)) {
      // Offers from the other player are passed on by sequence number on every pass.
      model.receiveDrawOffer(event.sequenceNo);
      continue;
    }
    // A response acts once, and only on a local offer that is still unanswered: an own offer
    // must stand between it and the response handled before it.
    if (type == QLatin1String("draw_response") && !mine(event) &&
        event.sequenceNo > model.networkMatch().online.lastDrawResponseEvent) {
      const std::int64_t previous = model.networkMatch().online.lastDrawResponseEvent;
      // The response is marked handled before it is checked, so a response that is ignored is
      // never looked at again.
      model.setLastOnlineDrawResponseEvent(event.sequenceNo);
      bool answersOpenOffer = false;
      // Looks for an own offer between the previous response and this one. Example: previous
      // response 5, own offer 7, response 9 answers it; with no own offer between 5 and 9,
      // response 9 is ignored.
      for (const BackendGameSessionEvent& other : controller->sessionEvents()) {
        if (other.sequenceNo > previous && other.sequenceNo < event.sequenceNo &&
            other.eventType == QLatin1String("draw_offer") && mine(other)) {
          answersOpenOffer = true;
        }
      }
      if (!answersOpenOffer || !model.networkMatch().localDrawOfferPending) continue;
      bool accepted = false;
      try {
        const Json payload = payloadObject(event);
        const auto found = payload.find("accepted");
        // Only a boolean true accepts; a missing, other-typed or unreadable value counts as
        // declined.
        accepted = found != payload.end() && found->is_boolean() && found->get<bool>();
      } catch (const std::exception&) {
        accepted = false;
      }
      model.clearLocalDrawOffer();
      if (!accepted) model.showOnlineDrawDeclinedNotice();
    }
  }
  // A completed session with no completion event still ends the game from the session fields.
  if (session && session->completedAtUtc && ending) {
    applyServerGameEnd(model, myId, std::nullopt, session->termination, session->winnerUserId);
  }
}

void ChessViewSideEffects::applyServerGameEnd(AppModel& model, const std::optional<QString>& myId,
                                              const std::optional<QString>& reason,
                                              const std::optional<QString>& termination,
                                              const std::optional<QString>& winnerUserId) {
  const std::optional<Player> local = model.networkMatch().localPlayer;
  if (!local) return;
  // Without a winner id this yields the opponent, so the branches below use it only when a winner
  // id is present.
  const Player winner = myId && winnerUserId == myId ? *local : oppositePlayer(*local);
  const Player toMove = model.gameSession().turn();
  const QString kind = termination.value_or(QString());
  if (kind == QLatin1String("Aborted")) {
    model.endMatchByAbort();
  } else if (kind == QLatin1String("Timeout")) {
    // With no winner id, the side not to move wins the timeout.
    model.endMatchByTimeout(winnerUserId ? winner : oppositePlayer(toMove));
  } else if (kind == QLatin1String("Draw")) {
    const QString why = reason.value_or(QString());
    if (why == QLatin1String("timeout_insufficient_material") ||
        (!reason && displayedClockAtZero(model))) {
      model.endMatchByTimeoutDraw(toMove);
    } else if (why == QLatin1String("fivefold_repetition")) {
      model.endMatchByAutomaticDraw(GameEndReason::fivefoldRepetition);
    } else if (why == QLatin1String("seventy_five_move_rule")) {
      model.endMatchByAutomaticDraw(GameEndReason::seventyFiveMoveRule);
    } else if (why == QLatin1String("insufficient_material")) {
      model.endMatchByAutomaticDraw(GameEndReason::insufficientMaterial);
    } else if (why == QLatin1String("stalemate")) {
      model.endMatchByAutomaticDraw(GameEndReason::stalemate);
    } else {
      // Any other draw reason ends the game by agreement.
      model.endMatchByAgreement();
    }
  } else if (kind == QLatin1String("Checkmate")) {
    model.endMatchByCheckmate(winnerUserId ? winner : oppositePlayer(toMove));
  } else if (kind == QLatin1String("Resignation")) {
    // The resigning side is passed: the loser when a winner is named, otherwise the side to move.
    model.endMatchByResignation(winnerUserId ? oppositePlayer(winner) : toMove);
  } else if (winnerUserId) {
    // Any other termination with a winner is a plain win; without one, an agreed draw.
    model.endMatchByWin(winner);
  } else {
    model.endMatchByAgreement();
  }
}

void ChessViewSideEffects::maybeCloseFinishedOnlineSession(AppModel& model,
                                                           OnlineMatchSource* controller) {
  if (!model.networkMatch().isOnline() || !controller || !model.isGameFinished()) return;
  // The match is cleared in the model before the server session is left.
  model.clearNetworkMatch(true);
  runRecorded([&] { return controller->leaveGame(); });
}

}  // namespace zorvathan
