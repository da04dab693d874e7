#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QDeadlineTimer>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "core/online/online_match_source.h"
#include "rules/custom_game_setup.h"

namespace zorvathan {

class AppModel;
class NetworkMatchPeer;
struct NetworkMatchPosition;

// A position the game server sent, read as a pasted one is: one king a side, known piece
// letters, w or b to move, the side that just moved not in check. None when it is not a game.
std::optional<CustomGameSetup> readServerPosition(const QString& fen);

// The incoming half of an online match: follows the game server's session and events and tells
// AppModel's match what happened through the signals of the match's peer: the opponent's moves,
// the server's position when the board parted from it, pause, clocks and connection state, draw
// offers and answers, the end of the game, and the close of a finished session. It reads the
// model, and changes it only through those signals. A pass runs after any change of the source
// or the model; several changes at once make one pass.
class OnlineMatchSync : public QObject {
  Q_OBJECT

 public:
  // `appliedMoveEvents`: the move events already on the board when the match opens (a resumed
  // session's).
  OnlineMatchSync(AppModel& model, OnlineMatchSource& source, NetworkMatchPeer& peer,
                  std::int64_t appliedMoveEvents = 0, QObject* parent = nullptr);

  // One pass now: snapshot, moves, the end, and leaving a finished session, in that order.
  void runPasses();

  // How many of the session's move events are on the board.
  std::int64_t appliedMoveEvents() const { return _appliedMoveEvents; }

  // True when the board was rebuilt from the server's position (`currentFen`): by replaying
  // `moveStrings` from `initialFen` when both can be read, else from the position itself. Holds
  // while a move is being sent or events are missing, unless `forceReload`. A server position
  // is rebuilt for once: when the board still differs, it waits for the next one.
  bool reconcileWithServerFen(bool catchUpInFlight, const std::optional<QString>& initialFen,
                              std::int64_t moveEventCount,
                              const std::function<std::optional<std::vector<QString>>()>& moveStrings,
                              const QString& currentFen, std::optional<std::int64_t> pliesPlayed,
                              bool forceReload);

  // The local board's placement equals the FEN's, and so does the side to move when given.
  static bool boardInSyncWith(AppModel& model, const QString& fen);

 private:
  void _schedule();
  // Asks for the events the session reports and the list lacks, waiting longer each time the
  // answer brought none of them.
  void _catchUp(std::int64_t moveEvents);
  void _applySnapshot();
  void _applyMoves();
  // True when the board must be rebuilt from the server.
  bool _applyMoveDeltas(const std::optional<QString>& myId,
                        const std::vector<BackendGameSessionEvent>& moveEvents);
  // Puts the server's position on the board, unless it cannot be read.
  void _takeServerPosition(const QString& fen, bool newMoves);
  // The server's start and moves as a position to rebuild the board from; none (logged) when
  // the start or a move cannot be read.
  std::optional<NetworkMatchPosition> _serverGame(const QString& initialFen,
                                                  const std::vector<QString>& moves,
                                                  bool newMoves) const;
  // Whether the rebuilt board played every one of `moves` and reached `currentFen`.
  bool _replayReached(const std::vector<QString>& moves, const QString& currentFen) const;
  std::size_t _boardPlies() const;
  void _applyGameEnd();
  void _applyServerGameEnd(const std::optional<QString>& myId,
                           const std::optional<QString>& reason,
                           const std::optional<QString>& termination,
                           const std::optional<QString>& winnerUserId);
  void _closeFinishedSession();

  AppModel& _model;
  QPointer<OnlineMatchSource> _source;
  NetworkMatchPeer& _peer;
  std::int64_t _appliedMoveEvents;
  // Sequence number of the last draw response taken over; each response acts once.
  std::int64_t _lastDrawResponseEvent = -1;
  // The match was seen active; once it is not, this object stops following.
  bool _followed = false;
  // The server position (and move count) the board was last rebuilt for.
  std::optional<std::pair<QString, std::int64_t>> _rebuiltFor;
  QTimer _pass;
  // Catch-ups in a row that found the list still short, and when the next may go.
  int _catchUpRound = 0;
  std::int64_t _moveEventsAtCatchUp = 0;
  QDeadlineTimer _nextCatchUp;
  QTimer _catchUpWait;
};

}  // namespace zorvathan
