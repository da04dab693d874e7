#pragma once

#include <QCoro/QCoroTask>

namespace zorvathan {

struct MainMenuStats {
  int gamesPlayed = 0;
  int gamesWon = 0;

  friend bool operator==(const MainMenuStats&, const MainMenuStats&) = default;
};

// The main menu's counters of completed and won games, kept in the preferences store.
class MainMenuStatsStorage {
 public:
  static QCoro::Task<MainMenuStats> loadStats();
  static QCoro::Task<MainMenuStats> recordCompletedGame(bool won);
};

}  // namespace zorvathan
