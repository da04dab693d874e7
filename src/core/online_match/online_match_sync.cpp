/*
 * Keeps the board of an online match in step with the server's session and its event list. Each
 * change of the source or the model schedules one pass, at most a frame later. In order, the pass
 * publishes a status snapshot, plays the opponent's new move events, rebuilds the board from the
 * server's start position and moves (or from its current position alone) when they disagree, turns
 * end and draw events into the peer's signals, and closes a finished session. _appliedMoveEvents
 * counts the move events already on the board and is shared by the move and reconcile steps.
 */
#include "core/online_match/online_match_sync.h"

#include <algorithm>
#include <exception>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "core/game/app_model.h"
#include "core/game/game_controller.h"
#include "core/game/network_match_peer.h"
#include "core/persistence/game_state_storage.h"
#include "core/platform/app_log.h"
#include "core/platform/bounded_json.h"
#include "core/platform/recorded_task.h"
#include "rules/extended_fen.h"

namespace zorvathan {

namespace {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

// A server that keeps reporting plies its events lack is asked again after these waits, doubling.
constexpr std::chrono::milliseconds kFirstCatchUpWait = 200ms;
// The first request goes out at once. Each later one waits 200 ms doubled per round: 200, 400,
// 800, 1600, 3200, then 6400 capped to 5000 ms.
constexpr std::chrono::milliseconds kLongestCatchUpWait = 5s;

// Only the first space-separated field, the piece placement, is compared. A text without spaces
// comes back whole.
QString fenPlacement(const QString& fen) {
  return fen.section(QLatin1Char(' '), 0, 0);
}

// A second field of "w" means player1 and any other text means player2. With fewer than two fields
// there is no side, and boardInSyncWith then treats the side as matching.
std::optional<Player> fenSideToMove(const QString& fen) {
  const QStringList fields = fen.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (fields.size() < 2) return std::nullopt;
  return fields[1] == QLatin1String("w") ? Player::player1 : Player::player2;
}

// The payload as a JSON object; none when it is not one.
std::optional<Json> payloadObject(const BackendGameSessionEvent& event) {
  const QByteArray text = event.payloadJson.toUtf8();
  Json payload = parseBoundedJson(std::string_view(text.constData(), std::size_t(text.size())));
  // Any parse result that is not an object gives none, so callers only ever look up keys in an
  // object.
  if (!payload.is_object()) return std::nullopt;
  return payload;
}

// A missing key and a value that is not a string, such as a number or null, both give none.
std::optional<QString> textOf(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return QString::fromStdString(found->get<std::string>());
}

std::optional<QString> moveOf(const BackendGameSessionEvent& event) {
  const std::optional<Json> payload = payloadObject(event);
  return payload ? textOf(*payload, "move") : std::nullopt;
}

// All or nothing: a single event without an object payload or a string "move" makes the whole list
// none, and reconcileWithServerFen then has no replay to build.
std::optional<std::vector<QString>> moveStringsFromEvents(
    const std::vector<BackendGameSessionEvent>& moveEvents) {
  std::vector<QString> moves;
  for (const BackendGameSessionEvent& event : moveEvents) {
    if (!payloadObject(event)) {
      AppLog::record(AppErrorCode::onlineMoveListParse,
                     QStringLiteral("The event payload is not a JSON object."));
      return std::nullopt;
    }
    const std::optional<QString> move = moveOf(event);
    if (!move) return std::nullopt;
    moves.push_back(*move);
  }
  return moves;
}

// A position still hidden, or none yet, is no position to read.
bool isPosition(const std::optional<QString>& fen) {
  return fen && !fen->isEmpty() && *fen != BackendGameSession::hiddenSetupPending;
}

// The opponent's moves reached the board, or will with its rebuild: one move sound for them.
bool bringsNewMoves(std::int64_t moveEventCount, std::optional<std::int64_t> pliesPlayed,
                    std::int64_t appliedBefore) {
  // For example, with 5 move events, 7 plies reported and 5 applied before, the target is 7 and
  // the result is true. With 7 applied before, the result is false.
  std::int64_t target = moveEventCount;
  if (pliesPlayed && *pliesPlayed > target) target = *pliesPlayed;
  return appliedBefore < target;
}

bool displayedClockAtZero(AppModel& model) {
  // A time limit of 0 means no clock, so that case never counts as expired. Otherwise either side
  // at or below zero counts.
  TimerService& timers = model.timers();
  return timers.timeLimit() != 0 &&
         (timers.player1Remaining().count() <= 0 || timers.player2Remaining().count() <= 0);
}

}  // namespace

std::optional<CustomGameSetup> readServerPosition(const QString& fen) {
  // None when importPositionFen yields no setup for the text.
  return importPositionFen(fen.toStdString()).setup;
}

OnlineMatchSync::OnlineMatchSync(AppModel& model, OnlineMatchSource& source, NetworkMatchPeer& peer,
                                 std::int64_t appliedMoveEvents, QObject* parent)
    : QObject(parent),
      _model(model),
      _source(&source),
      _peer(peer),
      _appliedMoveEvents(appliedMoveEvents) {
  // A burst of changes makes one pass; a frame's time is soon enough for the board.
  _pass.setSingleShot(true);
  // Changes that arrive inside these 16 ms join the pass already due.
  _pass.setInterval(16);
  connect(&_pass, &QTimer::timeout, this, &OnlineMatchSync::runPasses);
  _catchUpWait.setSingleShot(true);
  // When the wait ends it only schedules a pass; that pass reaches _catchUp again and sends the
  // next request if the gap is still there.
  connect(&_catchUpWait, &QTimer::timeout, this, &OnlineMatchSync::_schedule);
  connect(&source, &OnlineMatchSource::changed, this, &OnlineMatchSync::_schedule);
  connect(&model, &AppModel::changed, this, &OnlineMatchSync::_schedule);
  connect(&model, &AppModel::gameStateChanged, this, &OnlineMatchSync::_schedule);
  // A first pass right away, so a resumed session is checked without waiting for a change.
  _schedule();
}

void OnlineMatchSync::_schedule() {
  // A running timer is left alone, so a stream of changes cannot keep pushing the pass back.
  if (!_pass.isActive()) _pass.start();
}

void OnlineMatchSync::runPasses() {
  // A call in flight may keep the peer, and this object, past the end of its match; a later
  // match must not be followed with this one's bookkeeping.
  if (_model.networkMatch().isOnline()) {
    // Once the match has been seen online, a later non-online state means it ended, and this
    // object detaches from both signal sources for good. Until then passes still run, and the
    // steps that touch the board check isOnline themselves.
    _followed = true;
  } else if (_followed) {
    _pass.stop();
    _catchUpWait.stop();
    disconnect(&_model, nullptr, this, nullptr);
    if (_source) disconnect(_source, nullptr, this, nullptr);
    return;
  }
  // Closing a finished session drops the match and with it this object.
  QPointer<OnlineMatchSync> self(this);
  // Each step emits peer signals whose handlers may destroy this object, so `self` is checked
  // between steps.
  _applySnapshot();
  if (!self) return;
  _applyMoves();
  if (!self) return;
  _applyGameEnd();
  if (!self) return;
  _closeFinishedSession();
}

// Equal placement is required. The side to move must also match when the server's FEN names one;
// "w" against a local turn of player2 is out of sync even on identical boards.
bool OnlineMatchSync::boardInSyncWith(AppModel& model, const QString& fen) {
  GameController* controller = model.gameController();
  if (!controller) return false;
  const Player turn = model.gameSession().turn();
  const QString local = QString::fromStdString(controller->board.toFen(turn));
  if (fenPlacement(local) != fenPlacement(fen)) return false;
  const std::optional<Player> side = fenSideToMove(fen);
  return !side || *side == turn;
}

void OnlineMatchSync::_applySnapshot() {
  if (!_source) return;
  OnlineServerSnapshot snapshot;
  // The snapshot is emitted even when there is no session, carrying only the connection state.
  snapshot.connectionLost = _source->connectionLostSince().has_value();
  if (const std::optional<BackendGameSession>& session = _source->session()) {
    const std::optional<QString> myId = _source->currentUserId();
    // A pause counts only while the session is active; a paused flag on a finished session is
    // ignored.
    snapshot.paused = session->isPaused && session->status == BackendGameSession::statusActive;
    snapshot.pausedByLocalPlayer =
        session->pausedByUserId && myId && *session->pausedByUserId == *myId;
    for (const BackendGameSessionPlayer& player : session->players) {
      // Only the local user's own entry sets pauseUsed. Without a user id it keeps its default.
      if (myId && player.userId == *myId) snapshot.pauseUsed = player.pauseUsedAtUtc.has_value();
    }
    snapshot.whiteRemainingMs = session->whiteRemainingMs;
    snapshot.blackRemainingMs = session->blackRemainingMs;
    // A position is refused only when it is a real one that cannot be read; an empty or
    // still-hidden FEN is never refused.
    const auto refused = [](const std::optional<QString>& fen) {
      return isPosition(fen) && !readServerPosition(*fen);
    };
    snapshot.positionRefused = refused(session->currentFen) || refused(session->initialFen);
  }
  emit _peer.snapshotReceived(snapshot);
}

void OnlineMatchSync::_applyMoves() {
  if (!_model.networkMatch().isOnline() || !_source || !_model.gameController()) return;
  const std::optional<BackendGameSession> session = _source->session();
  std::vector<BackendGameSessionEvent> moveEvents;
  for (const BackendGameSessionEvent& event : _source->sessionEvents()) {
    if (event.isMove()) moveEvents.push_back(event);
  }
  // True means a server move could not be played, and the reconcile below must then rebuild even
  // if other checks would wait.
  const bool forceReload = _applyMoveDeltas(_source->currentUserId(), moveEvents);
  // _source is checked again because the deltas emitted signals before this point.
  if (!session || !_source) return;
  // The server counts more plies than it has sent move events, so the missing events are
  // requested. Once the counts agree, the backoff starts over.
  if (session->pliesPlayed && std::int64_t(moveEvents.size()) < *session->pliesPlayed) {
    _catchUp(std::int64_t(moveEvents.size()));
  } else {
    _catchUpRound = 0;
  }
  // A refused position stays as it is until the server sends another.
  if (session->currentFen && !_model.networkMatch().online.positionRefused) {
    // The move list is passed as a function so it is only parsed when a replay is actually
    // attempted.
    reconcileWithServerFen(
        _source->isEventsCatchUpInFlight(), session->initialFen, std::int64_t(moveEvents.size()),
        [&moveEvents] { return moveStringsFromEvents(moveEvents); }, *session->currentFen,
        session->pliesPlayed, forceReload);
  }
}

void OnlineMatchSync::_catchUp(std::int64_t moveEvents) {
  // Only one catch-up request is in flight at a time. A pass is expected again when its answer
  // changes the source.
  if (_source->isEventsCatchUpInFlight()) return;
  // Events came since the last one: the server is catching up, so the next may go at once.
  if (moveEvents > _moveEventsAtCatchUp) _catchUpRound = 0;
  // Inside the backoff window a timer is armed for the rest of it, since no further change may
  // come to trigger a pass.
  if (_catchUpRound > 0 && !_nextCatchUp.hasExpired()) {
    if (!_catchUpWait.isActive()) {
      _catchUpWait.start(std::chrono::milliseconds(_nextCatchUp.remainingTime()));
    }
    return;
  }
  _moveEventsAtCatchUp = moveEvents;
  // The inner min keeps the shift at 8 or less so the product cannot overflow; 200 ms shifted by 8
  // would be 51200 ms, far above the 5 s cap anyway.
  const auto wait = std::min<std::chrono::milliseconds>(
      kFirstCatchUpWait * (1 << std::min(_catchUpRound, 8)), kLongestCatchUpWait);
  _nextCatchUp.setRemainingTime(wait);
  ++_catchUpRound;
  _source->requestEventsCatchUp();
}

bool OnlineMatchSync::_applyMoveDeltas(const std::optional<QString>& myId,
                                       const std::vector<BackendGameSessionEvent>& moveEvents) {
  if (!_model.gameController()) return false;
  // If the source now holds fewer move events than were counted as applied, the count drops to
  // their number so the loop below stays in range.
  _appliedMoveEvents = std::min(_appliedMoveEvents, std::int64_t(moveEvents.size()));
  for (std::size_t i = std::size_t(_appliedMoveEvents); i < moveEvents.size(); ++i) {
    const BackendGameSessionEvent& event = moveEvents[i];
    // The local user's own moves are already on the board, so they are counted but not replayed.
    if (myId && event.actorUserId == myId) {
      ++_appliedMoveEvents;
      continue;
    }
    if (!payloadObject(event)) {
      AppLog::record(AppErrorCode::onlineMoveEventApply,
                     QStringLiteral("The event payload is not a JSON object."));
      // Returning true forces the reconcile to rebuild from the server instead of trusting the
      // board.
      return true;
    }
    const std::optional<QString> move = moveOf(event);
    if (!move) return true;
    try {
      const Move parsed = GameStateStorage::parseMoveString(move->toStdString());
      const std::size_t before = _boardPlies();
      emit _peer.moveReceived(parsed);
      // A move counts as applied only if the handler of moveReceived added exactly one ply;
      // anything else is logged and forces a rebuild.
      if (_boardPlies() != before + 1) {
        throw std::runtime_error("The board refused the server's move " + move->toStdString() +
                                 ".");
      }
    } catch (const std::exception& error) {
      AppLog::record(AppErrorCode::onlineMoveEventApply, error);
      return true;
    }
    ++_appliedMoveEvents;
  }
  return false;
}

bool OnlineMatchSync::reconcileWithServerFen(
    bool catchUpInFlight, const std::optional<QString>& initialFen, std::int64_t moveEventCount,
    const std::function<std::optional<std::vector<QString>>()>& moveStrings,
    const QString& currentFen, std::optional<std::int64_t> pliesPlayed, bool forceReload) {
  // Nothing is compared against an empty or still-hidden position.
  if (currentFen.isEmpty() || currentFen == BackendGameSession::hiddenSetupPending) return false;
  GameController* controller = _model.gameController();
  if (!controller) return false;
  const std::int64_t appliedBefore = _appliedMoveEvents;
  const bool inSync = boardInSyncWith(_model, currentFen);
  // Undone moves still on the redo stack count, so the board is not seen as behind merely because
  // a move was taken back locally.
  const std::int64_t boardMoves =
      std::int64_t(controller->board.moveStack.size() + controller->board.redoStack.size());
  // For example, a matching position with 12 moves on the board and 10 move events needs nothing.
  if (!forceReload && inSync && boardMoves >= moveEventCount) {
    // In step again: a later divergence from this same position is repaired once more.
    _rebuiltFor.reset();
    return false;
  }
  // Without a forced reload, the server's state may simply be stale: the local move's answer is
  // pending, the server counts fewer plies than events, or missing events are on their way. The
  // rebuild waits for a later pass.
  if (!forceReload && (_model.networkMatch().moveSubmissionPending ||
                       (pliesPlayed && *pliesPlayed < moveEventCount) || catchUpInFlight)) {
    return false;
  }
  const std::pair<QString, std::int64_t> target{currentFen, moveEventCount};
  // A rebuild is tried once per pair of server position and event count, so repeated passes over
  // the same state do not rebuild in a loop. The reset above allows a new attempt after the board
  // has matched again.
  if (_rebuiltFor == target) return false;
  _rebuiltFor = target;
  std::optional<QString> initial = initialFen;
  if (!isPosition(initial)) initial.reset();
  std::optional<std::vector<QString>> moves;
  if (initial) moves = moveStrings();
  // With no replay possible and the board already matching, the board is kept as it is.
  if ((!initial || !moves) && !forceReload && inSync) return false;
  // After a rebuild every server move event counts as on the board.
  _appliedMoveEvents = moveEventCount;
  const bool newMoves = bringsNewMoves(moveEventCount, pliesPlayed, appliedBefore);
  std::optional<NetworkMatchPosition> game;
  // A replay from the start position keeps the move history. If it does not reach the server's
  // current position, the position alone is taken below.
  if (initial && moves) game = _serverGame(*initial, *moves, newMoves);
  if (game) {
    emit _peer.positionReceived(*game);
    if (_replayReached(*moves, currentFen)) return true;
  }
  // No replay, or it went astray: the server's position alone; the moves' sound is heard once.
  _takeServerPosition(currentFen, newMoves && !game);
  return true;
}

void OnlineMatchSync::_takeServerPosition(const QString& fen, bool newMoves) {
  const std::optional<CustomGameSetup> setup = readServerPosition(fen);
  if (!setup) {
    AppLog::record(AppErrorCode::onlineMovePlay,
                   QStringLiteral("The server position cannot be read: ") + fen);
    return;
  }
  emit _peer.positionReceived(NetworkMatchPosition{*setup, {}, newMoves});
}

std::optional<NetworkMatchPosition> OnlineMatchSync::_serverGame(
    const QString& initialFen, const std::vector<QString>& moves, bool newMoves) const {
  // A single unparsable move makes the whole replay none, after logging, so the caller falls back
  // to the position alone.
  try {
    const std::optional<CustomGameSetup> setup = readServerPosition(initialFen);
    if (!setup) throw std::runtime_error("The server's start position cannot be read.");
    NetworkMatchPosition position{*setup, {}, newMoves};
    for (const QString& move : moves) {
      position.moves.push_back(GameStateStorage::parseMoveString(move.toStdString()));
    }
    return position;
  } catch (const std::exception& error) {
    AppLog::record(AppErrorCode::onlineMovePlay, error);
    return std::nullopt;
  }
}

bool OnlineMatchSync::_replayReached(const std::vector<QString>& moves,
                                     const QString& currentFen) const {
  if (!_model.gameController()) return false;
  const std::size_t played = _boardPlies();
  // The board stopped short of the list. For example, with 10 moves and 7 plies on the board,
  // moves[7] is named as the one refused.
  if (played < moves.size()) {
    AppLog::record(AppErrorCode::onlineMovePlay,
                   std::runtime_error("The board refused the server's move " +
                                      moves[played].toStdString() + "."));
    return false;
  }
  return boardInSyncWith(_model, currentFen);
}

std::size_t OnlineMatchSync::_boardPlies() const {
  const GameController* controller = _model.gameController();
  // Without a controller the count is 0, which can never match a nonempty replay.
  return controller ? controller->board.moveStack.size() : 0;
}

void OnlineMatchSync::_applyGameEnd() {
  if (!_model.networkMatch().isOnline() || !_source) return;
  const std::optional<BackendGameSession> session = _source->session();
  const std::optional<QString> myId = _source->currentUserId();
  const std::vector<BackendGameSessionEvent> events = _source->sessionEvents();
  const auto mine = [&](const BackendGameSessionEvent& event) {
    return myId && event.actorUserId == myId;
  };
  // The user's own move may be the one that ends the game, and the server's news of the end can
  // come before its answer to the move: the end waits until that move is on the board (or was
  // refused), or the mating move would never be shown.
  const bool ending = !_model.isGameFinished() && !_model.networkMatch().moveSubmissionPending;
  for (const BackendGameSessionEvent& event : events) {
    const QString& type = event.eventType;
    // For a resignation the end names the side that resigned, which is the event's actor.
    if (type == QLatin1String("match_resigned") && ending) {
      const Player local = _model.networkMatch().localPlayer.value_or(Player::player1);
      emit _peer.matchEnded(
          {GameEndReason::resignation, mine(event) ? local : oppositePlayer(local)});
      // The first end event found decides the end; later events are not read.
      return;
    }
    if (type == QLatin1String("session_completed") && ending) {
      std::optional<Json> payload = payloadObject(event);
      if (!payload) {
        AppLog::record(AppErrorCode::onlineEndPayload,
                       QStringLiteral("The event payload is not a JSON object."));
        // An empty object lets the session's own fields fill in below.
        payload = Json::object();
      }
      std::optional<QString> termination = textOf(*payload, "termination");
      // The event's fields take precedence over the session's; the session's fields are used only
      // where the payload has none.
      if (!termination && session) termination = session->termination;
      std::optional<QString> winner = textOf(*payload, "winnerUserId");
      if (!winner && session) winner = session->winnerUserId;
      _applyServerGameEnd(myId, textOf(*payload, "reason"), termination, winner);
      return;
    }
    if (type == QLatin1String("draw_offer") && !mine(event)) {
      // Only an open offer is taken over: a match resumed after a restart reads its old offers
      // again. A later response closes it; so does a session that names no offer of the opponent.
      const bool answered = std::any_of(events.begin(), events.end(), [&](const auto& other) {
        return other.sequenceNo > event.sequenceNo &&
               other.eventType == QLatin1String("draw_response");
      });
      // With no session loaded, an unanswered offer is taken as still open.
      const bool pending = !session || session->pendingDrawOfferByUserId == event.actorUserId;
      // The offer is emitted on every pass where it is still open, so repeated signals carry the
      // same sequence number.
      if (!answered && pending) emit _peer.drawOffered(event.sequenceNo);
      continue;
    }
    // A response acts once, and only on a local offer that is still unanswered: an own offer
    // must stand between it and the response handled before it.
    if (type == QLatin1String("draw_response") && !mine(event) &&
        event.sequenceNo > _lastDrawResponseEvent) {
      // For example, with a previous response at 10 and this one at 14, an own offer at 12 makes
      // this response its answer. With no own offer between 10 and 14, the response is skipped,
      // but it still advances the mark.
      const std::int64_t previous = std::exchange(_lastDrawResponseEvent, event.sequenceNo);
      bool answersOpenOffer = false;
      for (const BackendGameSessionEvent& other : events) {
        if (other.sequenceNo > previous && other.sequenceNo < event.sequenceNo &&
            other.eventType == QLatin1String("draw_offer") && mine(other)) {
          answersOpenOffer = true;
        }
      }
      if (!answersOpenOffer || !_model.networkMatch().localDrawOfferPending) continue;
      bool accepted = false;
      if (const std::optional<Json> payload = payloadObject(event)) {
        const auto found = payload->find("accepted");
        // Only a boolean true counts as acceptance. A missing, non-boolean or false value is a
        // decline.
        accepted = found != payload->end() && found->is_boolean() && found->get<bool>();
      }
      emit _peer.localDrawOfferAnswered();
      if (!accepted) emit _peer.localDrawOfferDeclined();
    }
  }
  // A session that reports completion without a session_completed event still ends the game, from
  // the session's own fields.
  if (session && session->completedAtUtc && ending) {
    _applyServerGameEnd(myId, std::nullopt, session->termination, session->winnerUserId);
  }
}

void OnlineMatchSync::_applyServerGameEnd(const std::optional<QString>& myId,
                                          const std::optional<QString>& reason,
                                          const std::optional<QString>& termination,
                                          const std::optional<QString>& winnerUserId) {
  const std::optional<Player> local = _model.networkMatch().localPlayer;
  if (!local) return;
  // Any winner other than the local user, including none, yields the opposite side. That is why
  // each branch below checks winnerUserId before using `winner`.
  const Player winner = myId && winnerUserId == myId ? *local : oppositePlayer(*local);
  const Player toMove = _model.gameSession().turn();
  const QString kind = termination.value_or(QString());
  NetworkMatchEnd end;
  if (kind == QLatin1String("Aborted")) {
    end = {GameEndReason::aborted, std::nullopt};
  } else if (kind == QLatin1String("Timeout")) {
    // With no winner given, the side to move is taken as the one whose time ran out.
    end = {GameEndReason::timeout, winnerUserId ? winner : oppositePlayer(toMove)};
  } else if (kind == QLatin1String("Draw")) {
    const QString why = reason.value_or(QString());
    if (why == QLatin1String("timeout_insufficient_material") ||
        (!reason && displayedClockAtZero(_model))) {
      end = {GameEndReason::timeoutInsufficientMaterial, toMove};
    } else if (why == QLatin1String("fivefold_repetition")) {
      end = {GameEndReason::fivefoldRepetition, std::nullopt};
    } else if (why == QLatin1String("seventy_five_move_rule")) {
      end = {GameEndReason::seventyFiveMoveRule, std::nullopt};
    } else if (why == QLatin1String("insufficient_material")) {
      end = {GameEndReason::insufficientMaterial, std::nullopt};
    } else if (why == QLatin1String("stalemate")) {
      end = {GameEndReason::stalemate, std::nullopt};
    } else {
      // An unknown reason, or none without a clock at zero, is treated as an agreed draw.
      end = {GameEndReason::drawAgreement, std::nullopt};
    }
  } else if (kind == QLatin1String("Checkmate")) {
    end = {GameEndReason::checkmate, winnerUserId ? winner : oppositePlayer(toMove)};
  } else if (kind == QLatin1String("Resignation")) {
    // As for the resignation event, the end names the side that resigned: the loser, or the side
    // to move when no winner is given.
    end = {GameEndReason::resignation, winnerUserId ? oppositePlayer(winner) : toMove};
  } else if (winnerUserId) {
    // An unknown termination with a winner still ends the game, with no reason but that winner.
    end = {GameEndReason::none, winner};
  } else {
    end = {GameEndReason::drawAgreement, std::nullopt};
  }
  emit _peer.matchEnded(end);
}

void OnlineMatchSync::_closeFinishedSession() {
  if (!_model.networkMatch().isOnline() || !_source || !_model.isGameFinished()) return;
  // Leaving the match may destroy this object and its peer: only locals from here on.
  QPointer<OnlineMatchSource> source = _source;
  // The match is marked closed before the server is told, so the local state does not depend on
  // leaveGame succeeding.
  emit _peer.matchClosed();
  // Only the local QPointer is used here, because emitting matchClosed may already have destroyed
  // this object.
  if (source) runRecorded([&] { return source->leaveGame(); });
}

}  // namespace zorvathan
