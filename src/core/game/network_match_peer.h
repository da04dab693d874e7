#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/game/app_model_state.h"
#include "core/platform/network_match_refusal.h"
#include "rules/custom_game_setup.h"
#include "rules/game_end_reason.h"
#include "rules/move.h"

namespace zorvathan {

// A move of the local player as the other side of a network match needs it: a LAN peer takes
// the move itself, a game server its coordinate text and the position after it.
struct NetworkMatchMove {
  Move move;
  // Coordinate text such as "e7e8q".
  QString text;
  // The extended FEN of the position after the move, the other side to move; empty for a LAN
  // move, whose result only the host decides.
  QString fenAfter;
};

// How the other side says the match ended.
struct NetworkMatchEnd {
  GameEndReason reason = GameEndReason::none;
  // The winner (a plain win, checkmate, timeout), the side that resigned, or the side whose clock
  // ran out (a draw on time); none for the other draws and an abort.
  std::optional<Player> side;
};

// A position of the other side to put on the board in place of the local one: its start and
// the moves played from there.
struct NetworkMatchPosition {
  CustomGameSetup start;
  std::vector<Move> moves;
  // Moves of the opponent came with it: one move sound is heard for them.
  bool newMoves = false;
};

// The other side of a LAN or online match: the LAN session and the online match controller each
// implement it, and AppModel owns the one of the running match. Every call completes when the
// other side has taken the message; a failure of the transport reaches the caller as a
// NetworkMatchRefusal (a request superseded by another, OnlineRequestAbandoned, stays as it is).
// What the other side does by itself arrives as the peer's signals, which AppModel hears while
// the peer is its match's.
class NetworkMatchPeer : public QObject {
  Q_OBJECT
 public:
  ~NetworkMatchPeer() override = default;

  virtual QCoro::Task<> sendMove(NetworkMatchMove move) = 0;
  // Tells the other side that the local player paused (true) or resumed (false) the match.
  virtual QCoro::Task<> sendPauseState(bool paused) = 0;
  virtual QCoro::Task<> resign() = 0;
  virtual QCoro::Task<> offerDraw() = 0;
  virtual QCoro::Task<> answerDrawOffer(bool accepted) = 0;
  // Ends the session behind the match (the LAN session resets); a game server's match is left
  // through its controller, so the default does nothing.
  virtual QCoro::Task<> leave() { co_return; }
  // Asks a lost session to connect again; only a LAN guest can.
  virtual QCoro::Task<> reconnect() { co_return; }

 signals:
  // The other side answered the local move that waited for it (played it or refused it).
  void moveAnswered();
  // The opponent offered a draw; a game server numbers its offers, so that each counts once.
  void drawOffered(std::optional<std::int64_t> eventNo);
  // The opponent answered the local draw offer.
  void localDrawOfferAnswered();
  // The opponent declined the local draw offer.
  void localDrawOfferDeclined();
  // The opponent paused (true) or resumed (false) the match.
  void pauseChanged(bool paused);
  // A move to play on the board as the other side decided it: the opponent's, or a local move
  // the LAN host accepted. A move the board refuses changes nothing.
  void moveReceived(Move move);
  // The board is rebuilt from the other side's position (the local one went astray).
  void positionReceived(NetworkMatchPosition position);
  void matchEnded(NetworkMatchEnd end);
  // The finished match's session is closed on the other side: the match is left.
  void matchClosed();
  // What the game server last said of the session: connection, pause and clocks.
  void snapshotReceived(OnlineServerSnapshot snapshot);
  // The connection to a LAN peer is lost, and why; the match waits for it.
  void connectionLost(LanDisconnectReasonType reason);
  void connectionRestored();
};

}  // namespace zorvathan
