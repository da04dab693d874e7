#pragma once

#include <QDateTime>
#include <QString>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>

#include "stand_in_server/game_server_model.h"

namespace zorvathan::standin {

// The wire's JSON of the kept values, keys in the order the game's client reads them.

QString utcText(const QDateTime& time);
// The text, or null when there is none.
nlohmann::ordered_json textOrNull(const std::optional<QString>& value);

nlohmann::ordered_json userJson(const ServerUser& user);
// The viewer's own context and setup are written only for a participant.
nlohmann::ordered_json lobbyJson(const ServerLobby& lobby, const std::optional<QString>& viewer);
// `presenceTimeout`: how long a player may be silent and still read as connected.
nlohmann::ordered_json sessionJson(const ServerSession& session,
                                   const std::optional<QString>& viewer, const QDateTime& now,
                                   std::chrono::milliseconds presenceTimeout);
nlohmann::ordered_json eventJson(const SessionEvent& event);

// The clock of the side to move as it reads at `now` (never below zero); the other side's as
// stored.
std::int64_t remainingMsAt(const ServerSession& session, Player side, const QDateTime& now);
bool playerReadsConnected(const SessionPlayer& player, const QDateTime& now,
                          std::chrono::milliseconds presenceTimeout);

}  // namespace zorvathan::standin
