// How long Saved Games takes to show a large library: a benchmark, not a test.
//   saved_games_open_bench --fill <games>   stores that many games of 40 plies in the saved
//                                           games of $HOME (one transaction) and ends
//   saved_games_open_bench [--width w --height h]
//                                           opens Saved Games in a window and prints the
//                                           milliseconds from the push of the screen until its
//                                           list is shown and painted, then the peak memory
//                                           of the process:
//   OPEN_MS <milliseconds>
//   PEAK_RSS_KB <kilobytes>
// bench/saved_games_open.sh fills a home once and runs two builds side by side.
#include <sys/resource.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdio>

#include "core/game/app_model.h"
#include "core/persistence/game_state_storage.h"
#include "core/persistence/saved_games_database.h"
#include "ui/screens/library/saved_games_view.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/dialog_layer.h"
#include "ui/shell/navigator.h"

using namespace zorvathan;

namespace {

// An opening that goes back and forth with the knights: 40 legal plies.
std::vector<Move> knightShuffle() {
  const Move cycle[] = {{62, 45}, {6, 21}, {45, 62}, {21, 6}};
  std::vector<Move> moves;
  for (int i = 0; i < 40; ++i) moves.push_back(cycle[i % 4]);
  return moves;
}

int fill(int games) {
  // The first listing creates the file and its table.
  QCoro::waitFor(GameStateStorage::listSavedGameDescriptors());
  ImportedGameInputs inputs;
  inputs.playerCount = 2;
  inputs.moves = knightShuffle();
  const QString json = QString::fromStdString(GameStateStorage::buildImportedGameState(inputs).dump());
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
    db.setDatabaseName(SavedGamesDatabase::defaultFilePath());
    if (!db.open()) return 1;
    db.transaction();
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral("INSERT OR REPLACE INTO saved_games VALUES (?, 0, ?, ?, ?)"));
    for (int i = 0; i < games; ++i) {
      insert.addBindValue(QStringLiteral("lib_%1_%2").arg(1700000000000LL + i).arg(i));
      insert.addBindValue(1700000000000LL + qint64(i) * 60000);
      insert.addBindValue(QStringLiteral("Game %1").arg(i + 1));
      insert.addBindValue(json);
      if (!insert.exec()) return 1;
    }
    db.commit();
  }
  QSqlDatabase::removeDatabase(QStringLiteral("fill"));
  std::printf("FILLED %d\n", games);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("zorvathan"));
  QCommandLineParser parser;
  parser.addOptions({{"fill", "store this many games and end", "n"},
                     {"width", "window width", "px", "1200"},
                     {"height", "window height", "px", "800"}});
  parser.process(app);
  if (parser.isSet("fill")) return fill(parser.value("fill").toInt());

  AppModel model;
  AppShell shell;
  shell.setAppModel(&model);
  shell.navigator()->setTransitionDuration(0);
  DialogLayer::of(&shell)->setTransitionDuration(0);
  shell.resize(parser.value("width").toInt(), parser.value("height").toInt());
  shell.show();
  shell.navigator()->replaceAll(std::make_unique<QWidget>());
  QApplication::processEvents();

  QElapsedTimer clock;
  clock.start();
  auto page = std::make_unique<SavedGamesView>(model);
  SavedGamesView* view = page.get();
  bool shown = false;
  QObject::connect(view, &SavedGamesView::listShown, [&] { shown = true; });
  auto pushing = shell.navigator()->push(std::move(page));
  while (!shown) QApplication::processEvents(QEventLoop::AllEvents, 5);
  QApplication::processEvents();
  shell.repaint();
  std::printf("OPEN_MS %lld\n", static_cast<long long>(clock.elapsed()));
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("PEAK_RSS_KB %ld\n", usage.ru_maxrss);
  std::fflush(stdout);
  model.dispose();
  return 0;
}
