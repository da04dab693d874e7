// Two games on one user data folder overwrote each other's settings and autosave. The real game,
// started twice with the same HOME: the second start brings the first window forward and ends
// without changing a file; a lock left by a killed game is taken over.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDirIterator>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <map>

#include "core/platform/single_instance.h"
#include "support/test_support.h"

namespace zorvathan {
namespace {

using namespace std::chrono_literals;
using testing::waitUntil;

// Every file under a folder with its size and time of change.
std::map<QString, std::pair<qint64, qint64>> filesUnder(const QString& folder) {
  std::map<QString, std::pair<qint64, qint64>> files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QFileInfo info(it.next());
    files[info.filePath()] = {info.size(), info.lastModified().toMSecsSinceEpoch()};
  }
  return files;
}

// A home of its own for the game processes of one test.
class GameHome {
 public:
  GameHome() {
    _environment = QProcessEnvironment::systemEnvironment();
    _environment.insert(QStringLiteral("HOME"), path());
    _environment.insert(QStringLiteral("XDG_DATA_HOME"), path() + QStringLiteral("/.local/share"));
    _environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path() + QStringLiteral("/.config"));
    _environment.insert(QStringLiteral("XDG_CACHE_HOME"), path() + QStringLiteral("/.cache"));
    _environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  }
  QString path() const { return _dir.path(); }
  QString dataFolder() const { return path() + QStringLiteral("/.local/share/zorvathan"); }

  // In a network namespace of its own: the game checks for updates, and a test sends nothing
  // off this machine.
  std::unique_ptr<QProcess> start() const {
    auto game = std::make_unique<QProcess>();
    game->setProgram(QStringLiteral("unshare"));
    game->setArguments(
        {QStringLiteral("--net"), QStringLiteral("--"), QStringLiteral(ZORVATHAN_GAME_PATH)});
    game->setProcessEnvironment(_environment);
    game->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    game->start();
    return game;
  }

  // Whether a game on this home answers on the folder's socket.
  bool answers() const {
    QLocalSocket probe;
    probe.connectToServer(SingleInstance::serverName(dataFolder()));
    const bool connected = probe.waitForConnected(200);
    probe.abort();
    return connected;
  }

  // Until nothing under the home changed for a second: the running game is idle.
  bool quiet() const {
    auto last = filesUnder(path());
    for (int unchanged = 0, round = 0; round < 240; ++round) {
      testing::runEventsFor(250ms);
      auto now = filesUnder(path());
      unchanged = now == last ? unchanged + 1 : 0;
      if (unchanged >= 4) return true;
      last = std::move(now);
    }
    return false;
  }

 private:
  QTemporaryDir _dir;
  QProcessEnvironment _environment;
};

bool ends(QProcess& game) {
  return waitUntil([&] { return game.state() == QProcess::NotRunning; }, 60s);
}

void stop(QProcess& game) {
  if (game.state() == QProcess::NotRunning) return;
  game.kill();
  game.waitForFinished(10000);
}

TEST(SingleInstanceTest, ASecondStartRaisesTheFirstAndChangesNothing) {
  GameHome home;
  auto first = home.start();
  ASSERT_TRUE(
      waitUntil([&] { return home.answers() || first->state() == QProcess::NotRunning; }, 120s));
  ASSERT_EQ(first->state(), QProcess::Running);
  // The first game's last write of its own: its update check, which cannot reach the site from
  // its namespace, journaled. After that it is idle and writes nothing unless asked.
  ASSERT_TRUE(waitUntil(
      [&] {
        return testing::readFile(home.dataFolder() + QStringLiteral("/app_log.txt"))
            .contains("E5005");
      },
      120s));
  ASSERT_TRUE(home.quiet());
  const auto before = filesUnder(home.path());
  EXPECT_TRUE(before.count(home.dataFolder() + QStringLiteral("/instance.lock")));

  auto second = home.start();
  ASSERT_TRUE(ends(*second));
  EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second->exitCode(), 0) << "the first game answered that its window came forward";
  EXPECT_EQ(first->state(), QProcess::Running);
  EXPECT_EQ(filesUnder(home.path()), before) << "the second start wrote nothing";

  // A game that was killed leaves its lock behind; the next start takes it over and is the one
  // later starts bring forward.
  stop(*first);
  ASSERT_TRUE(QFileInfo::exists(home.dataFolder() + QStringLiteral("/instance.lock")));
  auto third = home.start();
  ASSERT_TRUE(
      waitUntil([&] { return home.answers() || third->state() == QProcess::NotRunning; }, 120s));
  EXPECT_EQ(third->state(), QProcess::Running);
  auto fourth = home.start();
  ASSERT_TRUE(ends(*fourth));
  EXPECT_EQ(fourth->exitCode(), 0);
  EXPECT_EQ(third->state(), QProcess::Running);
  stop(*third);
}

// Another home is another folder: its game runs beside the first.
TEST(SingleInstanceTest, GamesOnTwoHomesRunSideBySide) {
  GameHome one;
  GameHome other;
  EXPECT_NE(SingleInstance::serverName(one.dataFolder()),
            SingleInstance::serverName(other.dataFolder()));
  auto first = one.start();
  auto second = other.start();
  EXPECT_TRUE(waitUntil([&] { return one.answers() && other.answers(); }, 120s));
  EXPECT_EQ(first->state(), QProcess::Running);
  EXPECT_EQ(second->state(), QProcess::Running);
  stop(*first);
  stop(*second);
}

// The same folder twice in one process: the second asks the first, which comes forward once.
// A lock held by a live process without a game listening (a game hung before it listens) leaves
// the second start told "silent", and a folder that cannot hold a lock lets the game run.
TEST(SingleInstanceTest, WhatASecondStartIsTold) {
  QTemporaryDir folder;
  const QString data = folder.filePath(QStringLiteral("data"));
  SingleInstance first(data);
  ASSERT_EQ(first.start(), SingleInstance::Start::first);
  EXPECT_EQ(first.lockProblem(), std::nullopt);
  int raised = 0;
  QObject::connect(&first, &SingleInstance::raiseRequested, [&] { ++raised; });
  SingleInstance second(data + QStringLiteral("/../data"));
  EXPECT_EQ(second.start(), SingleInstance::Start::otherRaised);
  EXPECT_EQ(raised, 1);

  const QString hung = folder.filePath(QStringLiteral("hung"));
  ASSERT_TRUE(QDir().mkpath(hung));
  QLockFile heldWithoutGame(hung + QStringLiteral("/instance.lock"));
  ASSERT_TRUE(heldWithoutGame.tryLock(0));
  SingleInstance waiting(hung);
  EXPECT_EQ(waiting.start(), SingleInstance::Start::otherSilent);
  EXPECT_EQ(QDir(hung).entryList(QDir::Files | QDir::Hidden), QStringList{"instance.lock"});

  testing::writeFile(folder.filePath(QStringLiteral("a file")), "not a folder");
  SingleInstance unusable(folder.filePath(QStringLiteral("a file/data")));
  EXPECT_EQ(unusable.start(), SingleInstance::Start::first);
  EXPECT_TRUE(unusable.lockProblem().has_value());
}

}  // namespace
}  // namespace zorvathan
