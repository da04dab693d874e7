#include "stand_in_server_support.h"

#include <stdexcept>

#include "core/persistence/state_map_codecs.h"
#include "rules/chess_board.h"
#include "rules/custom_setup_validator.h"
#include "rules/extended_fen.h"
#include "support/test_support.h"

namespace zorvathan::testing {

std::string orthodoxArmyJson(Player side) {
  CustomGameSetup army = buildStandardSetup();
  // Keeps only the pieces of `side`, so the JSON holds a single army, as one player submits it.
  std::erase_if(army.pieces, [&](const ChessPiecePtr& piece) { return piece->player != side; });
  return serializeCustomSetup(army);
}

std::string fenAfter(const std::string& fen, const std::vector<std::string>& moves) {
  const std::optional<CustomGameSetup> setup = parseFenToCustomSetup(fen);
  // An unreadable FEN throws here rather than handing an empty setup to the board.
  if (!setup) throw std::invalid_argument("not a FEN: " + fen);
  ChessBoard board = ChessBoard::fromSetup(*setup);
  Player side = setup->sideToMove;
  for (const std::string& text : moves) {
    const Move move = parseMoveString(text);
    board.push(move, false, move.promotionType);
    // The side flips once per move: from a position with White to move, one move yields a FEN
    // naming Black. With no moves, the input position comes back re-encoded with its own side to
    // move.
    side = oppositePlayer(side);
  }
  return board.toFen(side);
}

StandInServerFixture::StandInServerFixture(standin::StandInServerOptions options)
    : _now(QDateTime::fromString(QStringLiteral("2026-03-01T12:00:00.000Z"), Qt::ISODateWithMs)) {
  // The lambda reads _now through this. _server is declared after _now, so it is destroyed first
  // and never calls the clock after _now is gone. A clock passed in by the caller is kept, and
  // advance then has no effect on it.
  if (!options.clock) options.clock = [this] { return _now; };
  _server = std::make_unique<standin::StandInGameServer>(std::move(options));
  // If the server cannot listen, constructing the fixture throws, which fails the test before its
  // body runs.
  if (!_server->listen()) throw std::runtime_error("the stand-in server cannot listen");
}

standin::StandInServerOptions StandInServerFixture::defaultOptions() {
  return {};
}

StandInServerFixture::Client StandInServerFixture::signIn(
    const QString& publicId, std::chrono::milliseconds requestTimeout) {
  Client player;
  player.client = std::make_unique<BackendApiClient>(_server->origin(), requestTimeout);
  player.user = awaitTask(player.client->ensureUser(publicId, QStringLiteral("linux")));
  // Later calls through this client carry the token, which the server requires on every call that
  // names a user.
  player.client->setBearerToken(player.user.token);
  return player;
}

// The host's army is player1's and the guest's is player2's. The host gets ready first, so the
// guest's ready is the call that starts the session, and its answer is the lobby kept here.
StandInServerFixture::Match StandInServerFixture::startMatch(Client& host, Client& guest,
                                                             std::optional<QString> timeControl) {
  Match match;
  match.lobby = awaitTask(host.client->createLobby(host.id(), std::move(timeControl)));
  awaitTask(guest.client->joinLobby(match.lobby.joinCode, guest.id()));
  awaitTask(host.client->submitSetup(
      match.lobby.id, QString::fromStdString(orthodoxArmyJson(Player::player1)),
      host.id()));
  awaitTask(guest.client->submitSetup(
      match.lobby.id, QString::fromStdString(orthodoxArmyJson(Player::player2)),
      guest.id()));
  awaitTask(host.client->markReady(match.lobby.id, host.id()));
  match.lobby = awaitTask(guest.client->markReady(match.lobby.id, guest.id()));
  // If both players are ready and no session id came back, the helper throws rather than returning
  // a half-built match.
  if (!match.lobby.startedGameSessionId) throw std::runtime_error("the match did not start");
  match.session =
      awaitTask(host.client->getGameSession(*match.lobby.startedGameSessionId, host.id()));
  return match;
}

BackendGameSession StandInServerFixture::play(Client& player, const BackendGameSession& before,
                                              const std::string& move) {
  // The FEN sent is computed from before.currentFen, so `before` must be the session as it stands
  // now. An older state yields a position the server refuses as not the move's.
  const std::string fen = fenAfter(before.currentFen.value_or(QString()).toStdString(), {move});
  return awaitTask(player.client->submitMove(before.id, player.id(), QString::fromStdString(move),
                                             QString::fromStdString(fen)));
}

}  // namespace zorvathan::testing
