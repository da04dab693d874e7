// Saves games into the database named on the command line, one after the other, until it is
// killed. After each save has completed it prints the game's id on its own line.
#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QTimer>
#include <cstdio>

#include "core/persistence/game_state_storage.h"
#include "core/persistence/saved_games_database.h"

namespace {

// Kept out of the coroutine: GCC 12 mishandles braced JSON initialisers inside one.
nlohmann::ordered_json evaluationFor(int index) {
  nlohmann::ordered_json evaluation = nlohmann::ordered_json::object();
  evaluation["index"] = index;
  return evaluation;
}

QCoro::Task<> saveForever(zorvathan::SavedGamesDatabase& db) {
  zorvathan::ImportedGameInputs inputs;
  inputs.moves = {{52, 36}, {12, 28}, {62, 45}, {1, 18}, {61, 34}, {6, 21}};
  zorvathan::StateMap state = zorvathan::GameStateStorage::buildImportedGameState(inputs);
  // A few kilobytes per row, so that a write spans several pages.
  state["evaluation"] = std::string(6000, 'e');
  for (int index = 0;; ++index) {
    const QString id = QStringLiteral("lib_crash_%1").arg(index);
    // Arguments go into a named task first: GCC 12 mishandles temporaries with destructors
    // inside a co_await expression.
    auto save = db.upsertSavedGame(id, false, index, QStringLiteral("Game %1").arg(index), state);
    co_await save;
    std::printf("%s\n", qPrintable(id));
    std::fflush(stdout);
    if (index % 10 == 9) {
      auto update = db.updateStateField(id, evaluationFor(index));
      co_await update;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) return 2;
  zorvathan::SavedGamesDatabase db(QString::fromLocal8Bit(argv[1]));
  QTimer::singleShot(0, &app, [&db] { saveForever(db); });
  return app.exec();
}
