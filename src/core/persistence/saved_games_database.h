#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/persistence/saved_game_descriptor.h"

class QSqlDatabase;
class QSqlQuery;
class QThread;

namespace zorvathan {

// A failed statement or an unusable database file, with the driver's text.
class SavedGamesDatabaseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The saved games in "saved_games.db": the autosave, the library and the setup presets. One
// worker thread owns the SQLite connection; operations run there one at a time in the order
// of the calls, and a failed one does not hold up the next. Every value is bound as a
// parameter. Writes that belong together run in one transaction, so that a crash or a power
// cut leaves either the old or the new rows.
//
// The file carries the game's SQLite application id. A file without it is taken as ours only
// when it is empty (and then set up) or holds the saved_games table at schema version 1 (a
// library made before the id was set, which gets it); any other file belongs to another
// program and is left untouched: every operation fails as for a damaged file.
class SavedGamesDatabase {
 public:
  static constexpr int schemaVersion = 1;
  // "ZORV".
  static constexpr qint64 applicationId = 0x5A4F5256;
  static inline const QString autosaveId = QStringLiteral("__autosave__");

  explicit SavedGamesDatabase(QString filePath);
  ~SavedGamesDatabase();
  SavedGamesDatabase(const SavedGamesDatabase&) = delete;
  SavedGamesDatabase& operator=(const SavedGamesDatabase&) = delete;

  // The process-wide database in the application data folder, opened on first use and kept
  // open for the life of the process.
  static SavedGamesDatabase& instance();
  static QString defaultFilePath();
  // Tests only, never called by the game: when the process-wide database is open, closes it
  // after the work already queued and moves it to the current default file path, so that each
  // test starts from its own folder. References to the database stay valid.
  static void reopenInstanceForTests();
  const QString& filePath() const { return _filePath; }

  // Insert or replace by id. The row is read back before the write is kept: a row that cannot
  // be read back as written is not stored, and the write fails.
  QCoro::Task<> upsertSavedGame(QString id, bool isAutosave, qint64 savedAtMs,
                                std::optional<QString> customName, StateMap state);
  // None when there is no autosave row or its text is not a JSON object.
  QCoro::Task<std::optional<StateMap>> loadAutosave();
  QCoro::Task<> deleteAutosave();
  QCoro::Task<> deleteById(QString id);
  // All or none of the rows go.
  QCoro::Task<> deleteByIds(QStringList ids);
  // Library rows only; the autosave keeps no name.
  QCoro::Task<> rename(QString id, std::optional<QString> customName);
  // Newest first, read row by row: a row with a value of another type than the table's, or
  // whose state cannot be decoded, is listed as unreadable and hides none of the others.
  QCoro::Task<std::vector<SavedGameDescriptor>> listSavedGames();
  // Sets the state's `evaluation` of one row; nothing when the row or its state is missing.
  QCoro::Task<> updateStateField(QString id, nlohmann::ordered_json evaluation);
  // Closes the connection the way a lost handle would; the next operation opens it again.
  QCoro::Task<> closeConnection();

  static bool isClosedDatabaseError(const QString& text);
  // None for empty text; none, with a record in the error log, for text that is not a JSON
  // object.
  static std::optional<StateMap> decodeState(const QString& text);

 private:
  struct Connection;
  // A row as read on the worker thread; the error log is written on the caller's.
  struct ReadRow {
    SavedGameDescriptor descriptor;
    bool wrongType = false;
    bool undecodable = false;
  };
  static ReadRow _readRow(const QSqlQuery& query);
  static void _recordUnreadable(const std::vector<ReadRow>& rows);

  template <typename T>
  QCoro::Task<T> _run(std::function<T(QSqlDatabase&)> operation);
  // Runs on the worker thread.
  template <typename T>
  static T _runWithRetry(Connection& connection, const std::function<T(QSqlDatabase&)>& operation);
  static QSqlDatabase& _open(Connection& connection);
  static void _prepareSchema(QSqlDatabase& db);
  static void _drop(Connection& connection);

  QString _filePath;
  std::shared_ptr<Connection> _connection;
  std::unique_ptr<QThread> _thread;
  // Lives on the worker thread; queued calls to it run there in order.
  std::unique_ptr<QObject> _context;
};

}  // namespace zorvathan
