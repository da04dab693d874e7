/*
 * Keeps two game counters in the preferences store, where a missing key reads as zero.
 * recordCompletedGame reads both counters, increments games played and, on a win, games won, then
 * writes both back and returns the new totals.
 */
#include "core/platform/main_menu_stats_storage.h"

#include "core/platform/preferences_store.h"

namespace zorvathan {

namespace {

const QString keyGamesPlayed = QStringLiteral("mainMenuGamesPlayed");
const QString keyGamesWon = QStringLiteral("mainMenuGamesWon");

MainMenuStats readStats(const PreferencesStore& store) {
  return MainMenuStats{int(store.getInt(keyGamesPlayed).value_or(0)),
                       int(store.getInt(keyGamesWon).value_or(0))};
}

}  // namespace

QCoro::Task<MainMenuStats> MainMenuStatsStorage::loadStats() {
  co_return readStats(PreferencesStore::instance());
}

QCoro::Task<MainMenuStats> MainMenuStatsStorage::recordCompletedGame(bool won) {
  PreferencesStore& store = PreferencesStore::instance();
  MainMenuStats stats = readStats(store);
  // From {3, 1}, a won game stores and returns {4, 2} and a lost game {4, 1}.
  stats.gamesPlayed += 1;
  if (won) stats.gamesWon += 1;
  store.setInt(keyGamesPlayed, stats.gamesPlayed);
  store.setInt(keyGamesWon, stats.gamesWon);
  co_return stats;
}

}  // namespace zorvathan
