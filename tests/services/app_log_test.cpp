/*
 * Tests AppLogJournal, which keeps recent error records in memory, writes them to app_log.txt in a
 * folder after a delay, rolls old lines into numbered gzip archives and builds a bounded readable
 * text. The file also tests the error code table and the process-wide AppLog. Each AppLogTest gets
 * a fresh QTemporaryDir and a journal that is not yet initialised. open() runs init on that folder
 * and waits for it; tests that skip it check records kept before init or without a folder.
 * Archives are checked with the system gzip tool.
 */
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <new>
#include <stdexcept>

#include "core/platform/app_error_code.h"
#include "core/platform/app_log.h"
#include "core/platform/online_request_abandoned.h"
#include "support/test_support.h"

namespace zorvathan {
namespace {

using testing::readFile;
using testing::writeFile;

// Timestamps are six digits, a dash and six digits, as in 240101-000000 below.
const QString stampPattern = QStringLiteral(R"(\d{6}-\d{6})");

QString lines(int first, int count, const QString& prefix = QStringLiteral("old line ")) {
  QStringList out;
  for (int i = first; i < first + count; ++i) out << prefix + QString::number(i);
  return out.join('\n');
}

// Throws if gzip cannot start, runs past 10 s, crashes or exits with an error. A missing or broken
// archive then fails the test instead of being compared as empty text. gzip -t on a good archive
// prints nothing.
QString runGzip(const QStringList& args) {
  QProcess gzip;
  gzip.start(QStringLiteral("gzip"), args);
  if (!gzip.waitForFinished(10000) || gzip.exitStatus() != QProcess::NormalExit) {
    throw std::runtime_error("gzip did not run");
  }
  if (gzip.exitCode() != 0) throw std::runtime_error(gzip.readAllStandardError().toStdString());
  return QString::fromUtf8(gzip.readAllStandardOutput());
}

class AppLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::testApp();
    ASSERT_TRUE(dir.isValid());
  }

  void open() { testing::awaitTask(journal.init(dir.path())); }
  QString journalPath() const { return dir.filePath("app_log.txt"); }
  QString archivePath(int n) const { return dir.filePath(QStringLiteral("app_log.%1.gz").arg(n)); }
  // Splitting an empty dump gives one empty string, so the line counts below assume that something
  // was recorded.
  QStringList memoryLines() const { return journal.dump().split('\n'); }

  // Distinct records, each adding one line.
  void recordMany(int count, const QString& prefix = QStringLiteral("failure ")) {
    // Each headline differs by its number, so no record folds into another. recordMany(2) adds
    // "failure 0" and "failure 1" under E1005.
    for (int i = 0; i < count; ++i)
      journal.record(AppErrorCode::savedGamesDb, prefix + QString::number(i));
  }

  QTemporaryDir dir;
  AppLogJournal journal;
};

TEST(AppErrorCodeTest, CodesAreUniqueAndFormatted) {
  const auto& all = allAppErrorCodes();
  // Pins the size and the first and last code, so adding or reordering a code changes this test
  // along with the table.
  EXPECT_EQ(all.size(), 71u);
  QSet<QString> seen;
  for (AppErrorCode c : all) {
    EXPECT_TRUE(code(c).contains(QRegularExpression("^E[1-9]\\d{3}$"))) << code(c).toStdString();
    seen.insert(code(c));
  }
  EXPECT_EQ(seen.size(), qsizetype(all.size()));
  EXPECT_EQ(all.front(), AppErrorCode::saveGameState);
  EXPECT_EQ(all.back(), AppErrorCode::uncaught);
  EXPECT_EQ(code(AppErrorCode::saveGameState), "E1001");
  EXPECT_EQ(code(AppErrorCode::preferencesDamaged), "E1012");
  EXPECT_EQ(code(AppErrorCode::preferencesWrite), "E1014");
  EXPECT_EQ(code(AppErrorCode::instanceLock), "E1030");
  EXPECT_EQ(code(AppErrorCode::appReportSend), "E2026");
  EXPECT_EQ(code(AppErrorCode::lanBadMessage), "E3010");
  EXPECT_EQ(code(AppErrorCode::mistakePuzzleAnalyze), "E4009");
  EXPECT_EQ(code(AppErrorCode::linuxUpdateCheck), "E5005");
  EXPECT_EQ(code(AppErrorCode::wakelock), "E6008");
  EXPECT_EQ(code(AppErrorCode::uncaught), "E9002");
}

// The first record adds the run marker. The next two records share code and headline, so they fold
// into one entry with a count and the time of the last one, even though the third differs after
// its first line. The stack is kept once, each line indented by four spaces.
TEST_F(AppLogTest, FirstRecordStartsTheRunAndRepeatsCountOnTheFirstLine) {
  open();
  const QString stack = QStringLiteral("#0 first\n#1 second\n");
  journal.record(AppErrorCode::onlineNetworkError, QStringLiteral("timed out"), stack);
  journal.record(AppErrorCode::onlineNetworkError, QStringLiteral("timed out"), stack);
  journal.record(AppErrorCode::onlineNetworkError, QStringLiteral("timed out\nother detail"),
                 stack);

  const QStringList l = memoryLines();
  ASSERT_EQ(l.size(), 4) << journal.dump().toStdString();
  EXPECT_TRUE(l[0].contains(QRegularExpression("^--- run " + stampPattern + "$")));
  EXPECT_TRUE(l[1].contains(QRegularExpression(
      "^" + stampPattern + " E2012 timed out \\(x3, last " + stampPattern + "\\)$")))
      << l[1].toStdString();
  EXPECT_EQ(l[2], "    #0 first");
  EXPECT_EQ(l[3], "    #1 second");

  // A new code adds one headline line without a stack, so four lines become five and no second
  // marker appears.
  journal.record(AppErrorCode::onlineServerError, QStringLiteral("timed out"));
  EXPECT_EQ(memoryLines().size(), 5) << "another code is another entry";
  EXPECT_EQ(memoryLines().filter("--- run").size(), 1);
}

// No init here: records still go to memory, with a run marker at l[0]. A 160-character headline
// stays whole. A 161-character one keeps its first 160 characters plus "..." and loses its second
// line.
TEST_F(AppLogTest, HeadlineIsFirstLineCutAt160) {
  const QString exact(160, 'a');
  const QString longer(161, 'b');
  journal.record(AppErrorCode::engineInit, exact);
  journal.record(AppErrorCode::engineInit, longer + "\nsecond line");
  const QStringList l = memoryLines();
  EXPECT_TRUE(l[1].endsWith(" E4001 " + exact));
  EXPECT_TRUE(l[2].endsWith(" E4001 " + QString(160, 'b') + "..."));
}

// Of twelve stack lines only #0 to #7 remain. The trailing blank and space-only lines count for
// nothing, and the home folder becomes <home>. The marker and the headline make up the other two
// lines.
TEST_F(AppLogTest, StackKeepsEightScrubbedLines) {
  QStringList stack;
  for (int i = 0; i < 12; ++i) stack << QStringLiteral("#%1 /home/alice/src/file.cpp:%1").arg(i);
  journal.record(AppErrorCode::uncaught, QStringLiteral("boom"), stack.join('\n') + "\n\n  ");
  const QStringList l = memoryLines();
  ASSERT_EQ(l.size(), 2 + 8);
  EXPECT_EQ(l[2], "    #0 <home>/src/file.cpp:0");
  EXPECT_EQ(l[9], "    #7 <home>/src/file.cpp:7");
}

struct ScrubCase {
  const char* input;
  const char* expected;
};

class ScrubTest : public ::testing::TestWithParam<ScrubCase> {};

TEST_P(ScrubTest, RemovesPathsAddressesAndHomes) {
  EXPECT_EQ(AppLogJournal::scrub(QString::fromUtf8(GetParam().input)),
            QString::fromUtf8(GetParam().expected));
}

// A URL keeps its scheme, credentials, host and port but loses its path, query and fragment. An
// IPv4 address becomes <ip> and keeps its port. Linux, macOS and Windows home folders become
// <home>. A three-part version stays, while in 1.2.3.4.5 the first four parts read as an address.
// An upper-case scheme is left whole. Cases are named case0, case1 and so on by their index.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScrubTest,
    ::testing::Values(
        ScrubCase{"GET https://api.example.com/v1/players/42?token=secret failed",
                  "GET https://api.example.com failed"},
        ScrubCase{"(see http://user:pw@host:8080/a/b#frag), next",
                  "(see http://user:pw@host:8080), next"},
        ScrubCase{"wss://hub.example.org/hub?access_token=abc.def", "wss://hub.example.org"},
        ScrubCase{"connect to 192.168.1.20:5000 refused", "connect to <ip>:5000 refused"},
        ScrubCase{"http://10.0.0.7:8080/latest.json", "http://<ip>:8080"},
        ScrubCase{"open /home/alice/.local/share/x.db", "open <home>/.local/share/x.db"},
        ScrubCase{"open /Users/bob/Library", "open <home>/Library"},
        ScrubCase{R"(C:\Users\carol\AppData)", R"(<home>\AppData)"},
        ScrubCase{"version 1.3.2 stays, 1.2.3.4.5 does not",
                  "version 1.3.2 stays, <ip>.5 does not"},
        ScrubCase{"HTTPS://Upper.case/path stays", "HTTPS://Upper.case/path stays"},
        ScrubCase{"plain text", "plain text"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The abandoned-request exception, given directly or inside an exception_ptr, adds no line and
// schedules no write, so the file is still absent after flush. Other exceptions record their
// what() text, and a thrown value that is not an exception records "unknown error".
TEST_F(AppLogTest, AbandonedOnlineRequestsAreIgnored) {
  open();
  journal.record(AppErrorCode::lobbyPoll, OnlineRequestAbandoned());
  journal.record(AppErrorCode::lobbyPoll, std::make_exception_ptr(OnlineRequestAbandoned()));
  EXPECT_EQ(journal.dump(), "");
  testing::awaitTask(journal.flush());
  EXPECT_FALSE(QFile::exists(journalPath())) << "nothing was scheduled or written";

  journal.record(AppErrorCode::lobbyPoll, std::runtime_error("poll failed"));
  journal.record(AppErrorCode::lobbyPoll, std::make_exception_ptr(42));
  EXPECT_TRUE(journal.dump().contains("E2021 poll failed"));
  EXPECT_TRUE(journal.dump().contains("E2021 unknown error"));
}

// The delay is set before init. Once it has passed, the file holds exactly the memory lines plus a
// final newline.
TEST_F(AppLogTest, RecordsAreWrittenAfterTheFlushDelay) {
  journal.setFlushDelay(std::chrono::milliseconds(20));
  open();
  journal.record(AppErrorCode::wakelock, QStringLiteral("no screensaver"));
  EXPECT_FALSE(QFile::exists(journalPath())) << "disk work waits for the delay";
  ASSERT_TRUE(testing::waitUntil([&] { return QFile::exists(journalPath()); }));
  EXPECT_EQ(QString::fromUtf8(readFile(journalPath())), journal.dump() + "\n");
}

// Memory holds up to 500 lines, and 499 records plus the marker fill it. The 501st line moves the
// oldest 251 lines (0 to 250) into archive 1 and keeps 250. The archive holds those lines without
// a final newline, and the file gets the 250 kept lines, each ending in a newline.
TEST_F(AppLogTest, RollsIntoGzipArchivesThatGzipAccepts) {
  open();
  recordMany(499);  // plus the run marker: 500 lines, no roll yet
  EXPECT_EQ(memoryLines().size(), 500);
  const QString oldest = memoryLines().mid(0, 251).join('\n');
  recordMany(1, "the 501st ");
  EXPECT_EQ(memoryLines().size(), 250);

  testing::awaitTask(journal.flush());
  ASSERT_TRUE(QFile::exists(archivePath(1)));
  EXPECT_EQ(runGzip({"-t", archivePath(1)}), "");
  EXPECT_EQ(runGzip({"-dc", archivePath(1)}), oldest);
  const QByteArray onDisk = readFile(journalPath());
  EXPECT_EQ(onDisk.count('\n'), 250);
  EXPECT_TRUE(onDisk.endsWith("the 501st 0\n"));

  // Rolled-out entries count as new when they come again; kept ones still fold.
  journal.record(AppErrorCode::savedGamesDb, QStringLiteral("failure 0"));
  // "failure 0" left memory in the roll, so it appends a new line. "failure 498" is still in
  // memory and folds to x2.
  journal.record(AppErrorCode::savedGamesDb, QStringLiteral("failure 498"));
  EXPECT_TRUE(memoryLines().last().endsWith("E1005 failure 0"));
  EXPECT_TRUE(journal.dump().contains(QRegularExpression("E1005 failure 498 \\(x2, last ")));
}

TEST_F(AppLogTest, KeepsTheNewestTwentyArchives) {
  open();
  // Round 0 leaves 252 lines. Every later round passes 500 once and rolls, so rounds 1 to 21 make
  // archives 1 to 21, and keeping twenty drops archive 1.
  for (int round = 0; round < 22; ++round) {
    recordMany(251, QStringLiteral("round %1 failure ").arg(round));
    testing::awaitTask(journal.flush());
  }
  QStringList names = QDir(dir.path()).entryList({"app_log.*.gz"}, QDir::Files);
  EXPECT_EQ(names.size(), 20);
  EXPECT_FALSE(QFile::exists(archivePath(1)));
  EXPECT_TRUE(QFile::exists(archivePath(2)));
  EXPECT_TRUE(QFile::exists(archivePath(21)));
}

TEST_F(AppLogTest, ArchiveNumbersContinueAfterExistingOnesAndIgnoreOtherFiles) {
  writeFile(archivePath(3), "x");
  writeFile(archivePath(7), "x");
  writeFile(dir.filePath("app_log.abc.gz"), "x");
  writeFile(dir.filePath("app_log..gz"), "x");
  writeFile(dir.filePath("app_log.12.gz.bak"), "x");
  // archiveNumber gives 0 for a name without a positive number, and it reads a path by its file
  // name.
  EXPECT_EQ(AppLogJournal::archiveNumber("app_log.abc.gz"), 0);
  EXPECT_EQ(AppLogJournal::archiveNumber("app_log..gz"), 0);
  EXPECT_EQ(AppLogJournal::archiveNumber("/some/folder/app_log.12.gz"), 12);
  EXPECT_EQ(AppLogJournal::archiveNumber("app_log.0.gz"), 0);

  writeFile(journalPath(), lines(0, 800).toUtf8() + "\n");
  open();
  EXPECT_EQ(memoryLines().size(), 250) << "an 800-line journal is rolled at start-up";
  EXPECT_EQ(memoryLines().first(), "old line 550");
  testing::awaitTask(journal.flush());
  ASSERT_TRUE(QFile::exists(archivePath(8)));
  EXPECT_EQ(runGzip({"-dc", archivePath(8)}), lines(0, 550));
  EXPECT_TRUE(QFile::exists(dir.filePath("app_log.abc.gz")));
  EXPECT_TRUE(QFile::exists(dir.filePath("app_log..gz")));

  // readable reads the newest archive, stops at the broken archive 7 before it, and still
  // returns what is in memory.
  const QString text = testing::awaitTask(journal.readable());
  EXPECT_TRUE(text.endsWith(journal.dump()));
  EXPECT_TRUE(text.startsWith(lines(0, 550) + "\n"));
}

TEST_F(AppLogTest, RecordsBeforeInitFollowTheLoadedLines) {
  writeFile(journalPath(), "--- run 240101-000000\n240101-000000 E1001 earlier\n");
  journal.record(AppErrorCode::saveGameState, QStringLiteral("earlier"));
  open();
  journal.record(AppErrorCode::saveGameState, QStringLiteral("earlier"));
  // The two loaded lines come first and are never folded into. The record made before init and the
  // one made after it end up as the last entry, counted x2. The flush then writes all four lines.
  const QStringList l = memoryLines();
  ASSERT_EQ(l.size(), 4);
  EXPECT_EQ(l[1], "240101-000000 E1001 earlier") << "lines of an earlier run are never folded";
  EXPECT_TRUE(l[3].contains(QRegularExpression("E1001 earlier \\(x2, last ")));
  testing::awaitTask(journal.flush());
  EXPECT_EQ(QString::fromUtf8(readFile(journalPath())), journal.dump() + "\n");
}

TEST_F(AppLogTest, WithoutAFolderTheJournalStaysInMemory) {
  // A file named blocker stands where the log folder's parent should be, so init makes no folder
  // and journalPath is empty. 700 records plus the marker leave 500 lines in memory, not the 450
  // that a roll to 250 followed by the remaining records would give. Nothing is written beside
  // blocker, and readable is just the memory.
  writeFile(dir.filePath("blocker"), "a file where a folder should be");
  testing::awaitTask(journal.init(dir.filePath("blocker/logs")));
  EXPECT_EQ(journal.journalPath(), std::nullopt);
  recordMany(700);
  EXPECT_EQ(memoryLines().size(), 500);
  testing::awaitTask(journal.flush());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"blocker"});
  EXPECT_EQ(testing::awaitTask(journal.readable()), journal.dump());
}

TEST_F(AppLogTest, ReadableJoinsArchivesAndLinesAndCutsOldText) {
  open();
  // 600 records and the marker make 601 lines, more than memory keeps. readable must therefore
  // join the archive with memory, giving 600 newlines in all.
  recordMany(600);
  const QString whole = testing::awaitTask(journal.readable());
  EXPECT_TRUE(whole.startsWith("--- run "));
  EXPECT_EQ(whole.count('\n'), 600);
  EXPECT_TRUE(whole.endsWith("failure 599"));

  // 250 lines of 1000 characters: 250,249 characters in all.
  AppLogJournal big;
  QTemporaryDir other;
  QStringList longLines;
  for (int i = 0; i < 250; ++i) longLines << QString(1000, QChar('a' + i % 26));
  writeFile(other.filePath("app_log.txt"), longLines.join('\n').toUtf8() + "\n");
  testing::awaitTask(big.init(other.path()));
  const QString all = longLines.join('\n');
  const QString cut = testing::awaitTask(big.readable());
  EXPECT_LE(cut.size(), AppLogJournal::maxReadableLength);
  // The kept text begins at the first line that starts within the last 199973 characters, placed
  // after the note, so no line is cut.
  const qsizetype start = all.indexOf('\n', all.size() - 199973) + 1;
  EXPECT_EQ(cut, "... (older lines left out)\n" + all.mid(start));
}

// A journal file of 200 MB delayed the first window by 15 s: a file longer than the journal
// writes is read from its end. Its newest lines are loaded, the megabyte before them is archived
// behind a note that older lines were left out, and the file is bounded again at the next write.
// No line is lost or cut where the file is split.
TEST_F(AppLogTest, AnOversizedJournalIsReadFromItsEnd) {
  struct Case {
    const char* name;
    int lineCount;
    bool olderLeftOut;
  };
  for (const Case& c :
       {Case{"three megabytes", 220000, true}, Case{"past the loaded part only", 40000, false}}) {
    SCOPED_TRACE(c.name);
    QTemporaryDir folder;
    const QByteArray text = lines(0, c.lineCount).toUtf8() + "\n";
    ASSERT_GT(text.size(), AppLogJournal::maxLoadedBytes);
    writeFile(folder.filePath("app_log.txt"), text);
    AppLogJournal oversized;
    testing::awaitTask(oversized.init(folder.path()));
    const QStringList loaded = oversized.dump().split('\n');
    ASSERT_EQ(loaded.size(), AppLogJournal::keptLinesAfterRoll);
    EXPECT_EQ(loaded.last(), QStringLiteral("old line %1").arg(c.lineCount - 1));
    testing::awaitTask(oversized.flush());
    EXPECT_LE(QFileInfo(folder.filePath("app_log.txt")).size(), AppLogJournal::maxLoadedBytes);

    // Archive 1: what came before the loaded part; archive 2: the loaded part's rolled lines.
    const QString path1 = folder.filePath("app_log.1.gz");
    const QString path2 = folder.filePath("app_log.2.gz");
    ASSERT_TRUE(QFile::exists(path1) && QFile::exists(path2));
    EXPECT_FALSE(QFile::exists(folder.filePath("app_log.3.gz")));
    QStringList archived = runGzip({"-dc", path1}).split('\n');
    EXPECT_EQ(archived.first() == "... (older lines left out)", c.olderLeftOut);
    if (c.olderLeftOut) {
      archived.removeFirst();
      EXPECT_LE(archived.join('\n').size(), AppLogJournal::maxArchivedBytes);
    } else {
      EXPECT_EQ(archived.first(), "old line 0");
    }
    archived += runGzip({"-dc", path2}).split('\n');
    archived += loaded;
    // section(' ', 2) reads N from "old line N". The joined archives and memory must equal every
    // line from N to the last one, with none lost, repeated or cut at a split.
    const int first = archived.first().section(' ', 2).toInt();
    EXPECT_EQ(archived.join('\n'), lines(first, c.lineCount - first));

    // The report reads the newest lines, not every archive.
    const QString report = testing::awaitTask(oversized.readable());
    EXPECT_LE(report.size(), AppLogJournal::maxReadableLength);
    EXPECT_TRUE(report.endsWith(oversized.dump()));
  }
}

// The process-wide journal uses the application data folder. The test requires that folder to lie
// under the test home, so it writes nowhere else.
TEST_F(AppLogTest, ProcessJournalLivesInTheSupportDirectory) {
  testing::awaitTask(AppLog::init());
  AppLog::record(AppErrorCode::toolkit, QStringLiteral("toolkit said no"));
  testing::awaitTask(AppLog::flush());
  const QString path =
      QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/app_log.txt";
  EXPECT_TRUE(path.startsWith(testing::testHome()));
  EXPECT_TRUE(readFile(path).contains("E9001 toolkit said no"));
  EXPECT_TRUE(testing::awaitTask(AppLog::readable()).contains("E9001 toolkit said no"));
}

[[noreturn]] void runOutOfMemory() {
  throw std::bad_alloc();
}

// An exception that leaves a function that may not throw: std::terminate, as in a slot or a
// coroutine that lets an allocation failure escape.
void runOutOfMemoryWhereNothingCatches() noexcept {
  runOutOfMemory();
}

// The process ends at once, before the delayed write: the terminate handler writes the record
// itself, so that the file the diagnostics report reads holds the reason.
TEST_F(AppLogTest, AnUncaughtExceptionIsWrittenBeforeTheProcessEnds) {
  const QString path =
      QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + "/app_log.txt";
  // The block runs in a child process that dies, and the child's output must contain bad_alloc.
  // The handler is installed after a record whose delayed write is still pending. The parent then
  // reads the file the child left, which must hold both that record and the E9002 one.
  EXPECT_DEATH(
      {
        testing::awaitTask(AppLog::init());
        AppLog::record(AppErrorCode::toolkit, QStringLiteral("said just before"));
        AppLog::installTerminateHandler();
        runOutOfMemoryWhereNothingCatches();
      },
      "bad_alloc");
  const QString written = QString::fromUtf8(readFile(path));
  EXPECT_TRUE(written.contains(QRegularExpression(stampPattern + " E9002 std::bad_alloc\n")))
      << written.toStdString();
  EXPECT_TRUE(written.contains("E9001 said just before")) << written.toStdString();
}

}  // namespace
}  // namespace zorvathan
