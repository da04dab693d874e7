#include <gtest/gtest.h>

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <set>

#include "core/persistence/saved_games_database.h"
#include "support/test_support.h"

namespace zorvathan {
namespace {

// A process that saves games in a loop is killed outright, several times over the same file:
// every save it reported as done must be there, and the file must be sound.
TEST(CrashSafety, AKilledWriterLeavesEveryCompletedSaveAndASoundFile) {
  testing::testApp();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("saved_games.db"));
  std::set<QString> completed;
  for (int round = 0; round < 3; ++round) {
    QProcess writer;
    writer.setProcessChannelMode(QProcess::SeparateChannels);
    writer.start(QStringLiteral(CRASH_WRITER_PATH), {path});
    ASSERT_TRUE(writer.waitForStarted());
    QByteArray output;
    const std::size_t wanted = 20 + 17 * round;
    ASSERT_TRUE(testing::waitUntil(
        [&] {
          writer.waitForReadyRead(10);
          output += writer.readAllStandardOutput();
          return static_cast<std::size_t>(output.count('\n')) >= wanted;
        },
        std::chrono::seconds(20)));
    writer.kill();
    writer.waitForFinished();
    output += writer.readAllStandardOutput();
    for (const QByteArray& line : output.split('\n')) {
      // A line cut short by the kill is not a report.
      if (!line.isEmpty() && output.contains(line + '\n'))
        completed.insert(QString::fromUtf8(line));
    }
  }

  SavedGamesDatabase db(path);
  const std::vector<SavedGameDescriptor> rows = testing::awaitTask(db.listSavedGames());
  std::set<QString> listed;
  for (const SavedGameDescriptor& row : rows) {
    EXPECT_TRUE(row.state) << row.id.toStdString();
    listed.insert(row.id);
  }
  for (const QString& id : completed) EXPECT_TRUE(listed.contains(id)) << id.toStdString();
  EXPECT_GE(completed.size(), 20u);

  {
    QSqlDatabase check =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("integrity"));
    check.setDatabaseName(path);
    ASSERT_TRUE(check.open());
    QSqlQuery query(check);
    ASSERT_TRUE(query.exec(QStringLiteral("PRAGMA integrity_check")));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toString(), QStringLiteral("ok"));
  }
  QSqlDatabase::removeDatabase(QStringLiteral("integrity"));
}

}  // namespace
}  // namespace zorvathan
