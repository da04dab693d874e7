#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "core/online/online_match_source.h"

namespace zorvathan::testing {

// The online controller as the game screen sees it, filled in by the test; touch() tells the
// screen that something changed.
class FakeOnlineController : public OnlineMatchSource {
 public:
  std::optional<QString> userId = QStringLiteral("me");
  std::optional<BackendGameSession> record;
  std::vector<BackendGameSessionEvent> events;
  std::optional<QDateTime> lostSince;
  bool catchUpInFlight = false;
  int catchUps = 0;
  int leaves = 0;
  // Runs inside leaveGame, to see what the caller had done by then.
  std::function<void()> whileLeaving;
  // Runs when a catch-up is asked for (it may answer it later).
  std::function<void()> onCatchUp;

  std::optional<QString> currentUserId() const override { return userId; }
  const std::optional<BackendGameSession>& session() const override { return record; }
  std::vector<BackendGameSessionEvent> sessionEvents() const override { return events; }
  const std::optional<QDateTime>& connectionLostSince() const override { return lostSince; }
  bool isEventsCatchUpInFlight() const override { return catchUpInFlight; }
  void requestEventsCatchUp() override {
    ++catchUps;
    catchUpInFlight = true;
    if (onCatchUp) onCatchUp();
  }
  QCoro::Task<> leaveGame() override {
    ++leaves;
    if (whileLeaving) whileLeaving();
    co_return;
  }

  void touch() { emit changed(); }
  void add(const QString& type, const QString& actor, const QString& payload) {
    events.push_back({std::int64_t(events.size() + 1), type, actor, payload});
  }
  void addMove(const QString& actor, const QString& move) {
    add(QStringLiteral("move_accepted"), actor, QStringLiteral("{\"move\":\"%1\"}").arg(move));
  }
};

}  // namespace zorvathan::testing
