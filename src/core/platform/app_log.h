#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>
#include <chrono>
#include <exception>
#include <map>
#include <memory>
#include <optional>

#include "core/platform/app_error_code.h"

class QFile;
class QTimer;

namespace zorvathan {

// A rolling error journal: lines in memory, written about a second after each change to
// "app_log.txt" in one folder; past 500 lines the older part moves into gzip archives
// "app_log.<n>.gz" beside it, of which the newest 20 remain. A journal file far longer than
// the journal writes (left by another build, or grown by hand) is read from its end only: its
// newest lines are kept, the megabyte before them goes into an archive, the rest is dropped. A
// repeated error within one run updates a count on its first line instead of adding lines. URL
// paths, IPv4 addresses and home folders are scrubbed from everything recorded. No operation
// throws. UI thread only.
class AppLogJournal {
 public:
  static constexpr int maxLines = 500;
  static constexpr int keptLinesAfterRoll = 250;
  static constexpr int maxStackLines = 8;
  static constexpr int maxHeadlineLength = 160;
  static constexpr int maxArchives = 20;
  static constexpr int maxReadableLength = 200000;
  // Of an existing journal file: what is read into memory, and what of the part before it is
  // archived.
  static constexpr qint64 maxLoadedBytes = 256 * 1024;
  static constexpr qint64 maxArchivedBytes = 1024 * 1024;

  AppLogJournal();
  ~AppLogJournal();
  AppLogJournal(const AppLogJournal&) = delete;
  AppLogJournal& operator=(const AppLogJournal&) = delete;

  // Opens "<directory>/app_log.txt", keeping lines recorded before; an empty directory or one
  // that cannot be used leaves the journal in memory only.
  QCoro::Task<> init(const QString& directory);

  void record(AppErrorCode code, const QString& error,
              const std::optional<QString>& stack = std::nullopt);
  void record(AppErrorCode code, const std::exception& error,
              const std::optional<QString>& stack = std::nullopt);
  void record(AppErrorCode code, std::exception_ptr error,
              const std::optional<QString>& stack = std::nullopt);

  QCoro::Task<> flush();
  // Writes what is pending at once, for a way out of the process that never returns to the
  // event loop.
  void writeNow();
  QString dump() const;
  // The end of the journal, archives first, at most 200,000 characters; archives older than
  // those characters are not read.
  QCoro::Task<QString> readable();

  // How long a record waits before it is written; one second unless a test shortens it.
  void setFlushDelay(std::chrono::milliseconds delay) { _flushDelay = delay; }
  std::optional<QString> journalPath() const { return _journal; }
  // Tests only, never called by the game: forgets the journal file and everything recorded, as
  // at the start of a run, so that each test of a binary counts only its own records.
  void resetForTests();

  static QString scrub(const QString& text);
  // The archive number in a file name "app_log.<n>.gz", or 0 when it is not an archive.
  static int archiveNumber(const QString& fileName);

 private:
  struct ArchiveFile {
    int number;
    QString path;
  };

  void recordText(AppErrorCode code, const QString& error, const std::optional<QString>& stack);
  void roll();
  void scheduleFlush();
  void writeArchive(const QString& text);
  // The lines of the journal file, read from its end when it is longer than maxLoadedBytes.
  QStringList loadLines(QFile& file);
  std::vector<ArchiveFile> archives() const;
  static QString stamp();

  std::optional<QString> _journal;
  QStringList _lines;
  std::map<QString, int> _lineOf;
  std::map<QString, int> _countOf;
  std::map<QString, QString> _headlineOf;
  QStringList _pendingArchives;
  std::unique_ptr<QTimer> _flushTimer;
  std::chrono::milliseconds _flushDelay{1000};
  bool _dirty = false;
  int _nextArchive = 1;
  bool _runStarted = false;
};

// The one journal of the process, reachable from everywhere without being passed around.
class AppLog {
 public:
  // Opens the journal in the application support directory. Called once at start-up.
  static QCoro::Task<> init();
  static void record(AppErrorCode code, const QString& error,
                     const std::optional<QString>& stack = std::nullopt);
  static void record(AppErrorCode code, const std::exception& error,
                     const std::optional<QString>& stack = std::nullopt);
  static void record(AppErrorCode code, std::exception_ptr error,
                     const std::optional<QString>& stack = std::nullopt);
  static QCoro::Task<> flush();
  // Makes std::terminate record the exception in flight as uncaught (E9002) and write the
  // journal before it runs the handler that was there before: the process ends before the
  // delayed write would run.
  static void installTerminateHandler();
  static QString dump();
  static QCoro::Task<QString> readable();
  static AppLogJournal& journal();
};

}  // namespace zorvathan
