#pragma once

#include <QDateTime>
#include <QString>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/online/backend_api_client.h"
#include "rules/player.h"
#include "stand_in_server/stand_in_game_server.h"

namespace zorvathan::testing {

// One side's army of the orthodox start, as the editor sends it.
std::string orthodoxArmyJson(Player side);
// The extended FEN after playing `moves` (coordinate text) from `fen`.
std::string fenAfter(const std::string& fen, const std::vector<std::string>& moves);

// An in-process stand-in server on a loopback port with a clock the test moves, and the game's
// REST client for each player.
class StandInServerFixture {
 public:
  struct Client {
    std::unique_ptr<BackendApiClient> client;
    BackendUser user;
    QString id() const { return user.id; }
  };
  struct Match {
    BackendLobby lobby;
    BackendGameSession session;
  };

  explicit StandInServerFixture(standin::StandInServerOptions options = defaultOptions());

  static standin::StandInServerOptions defaultOptions();

  standin::StandInGameServer& server() { return *_server; }
  // Moves the server's clock on.
  void advance(std::chrono::milliseconds by) { _now = _now.addMSecs(by.count()); }

  // A client for a new or known public id, holding the token the server gave.
  Client signIn(const QString& publicId,
                std::chrono::milliseconds requestTimeout = std::chrono::seconds(5));
  // Host and guest in a room with `timeControl`, both armies in and ready: the running session.
  Match startMatch(Client& host, Client& guest, std::optional<QString> timeControl);
  // Plays one move (coordinate text) for `player`, with the position after it.
  BackendGameSession play(Client& player, const BackendGameSession& before, const std::string& move);

 private:
  QDateTime _now;
  std::unique_ptr<standin::StandInGameServer> _server;
};

}  // namespace zorvathan::testing
