/*
 * Keeps saved games in one SQLite file whose connection is used only on a dedicated worker thread.
 * Each public operation wraps its SQL in a lambda and hands it to _run. _run queues the lambda on
 * _context, which was moved to that thread, and passes the result back through a QPromise/QFuture
 * pair that the caller's coroutine awaits. On the worker, _runWithRetry opens the connection
 * lazily through _open, which also checks or creates the schema, and retries once after a
 * closed-handle error. The owner and the queued lambdas share the Connection by pointer. The
 * destructor marks it closing, drops it on the worker and then stops the thread.
 */
#include "core/persistence/saved_games_database.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QFileInfo>
#include <QFuture>
#include <QMetaObject>
#include <QPromise>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QUuid>
#include <QVariant>
#include <algorithm>
#include <atomic>
#include <type_traits>

#include "core/platform/app_error_code.h"
#include "core/platform/app_log.h"
#include "core/platform/bounded_json.h"

namespace zorvathan {

// Touched only on the worker thread.
struct SavedGamesDatabase::Connection {
  // The path the worker opens. It can lag behind the owner's _filePath until a queued reopen
  // copies the new one in.
  QString filePath;
  // Unique per instance through a random UUID suffix, so two databases in one process never share
  // an entry in the driver's connection registry.
  QString name;
  // Empty until the first _open and again after _drop. It is present but closed after
  // closeConnection or after a refused schema check.
  std::optional<QSqlDatabase> db;
  // Set when the owner goes: work still queued then is abandoned, not run during teardown.
  std::atomic<bool> closing = false;
};

namespace {

QVariant nullableText(const std::optional<QString>& text) {
  // A QString-typed QVariant with no value binds as SQL NULL, so an absent name clears custom_name
  // instead of storing empty text.
  return text ? QVariant(*text) : QVariant(QMetaType(QMetaType::QString));
}

void failWith(const QSqlError& error, const QSqlDatabase& db) {
  QString text = error.text();
  // The driver reports a lost handle in its own words; name it so the retry can see it.
  if (!db.isOpen()) text = QStringLiteral("database_closed: ") + text;
  // Every SQL failure leaves as a SavedGamesDatabaseError, so callers and the retry see a single
  // exception type.
  throw SavedGamesDatabaseError(text.toStdString());
}

// Binds the values to the ? placeholders in order, then executes. The returned query sits before
// its first row, so callers call next() before reading.
QSqlQuery prepared(QSqlDatabase& db, const QString& sql, const QVariantList& values) {
  QSqlQuery query(db);
  if (!query.prepare(sql)) failWith(query.lastError(), db);
  for (const QVariant& value : values) query.addBindValue(value);
  if (!query.exec()) failWith(query.lastError(), db);
  return query;
}

void execute(QSqlDatabase& db, const QString& sql) {
  QSqlQuery query(db);
  if (!query.exec(sql)) failWith(query.lastError(), db);
}

// Commits on success, rolls back when the body throws.
template <typename Body>
auto inTransaction(QSqlDatabase& db, Body&& body) {
  if (!db.transaction()) failWith(db.lastError(), db);
  try {
    // Separate branches are needed because a void body() cannot initialise result.
    if constexpr (std::is_void_v<decltype(body())>) {
      body();
      if (!db.commit()) failWith(db.lastError(), db);
    } else {
      auto result = body();
      if (!db.commit()) failWith(db.lastError(), db);
      return result;
    }
  } catch (...) {
    // The rollback's result is not checked; the body's original exception is rethrown to the
    // caller.
    db.rollback();
    throw;
  }
}

std::string stateText(const StateMap& state) {
  // Compact one-line JSON. The replace handler substitutes invalid UTF-8 in strings instead of
  // throwing, so a state with bad text still serialises.
  return state.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

SavedGamesDatabase::SavedGamesDatabase(QString filePath)
    : _filePath(std::move(filePath)),
      _connection(std::make_shared<Connection>()),
      _thread(std::make_unique<QThread>()),
      _context(std::make_unique<QObject>()) {
  // Touch the driver's connection registry first, so that it outlives a process-wide instance
  // and is still there when the destructor removes the connection.
  QSqlDatabase::connectionNames();
  // Likewise the driver's plugin loader and the query's shared state: work still running at
  // exit must find them alive.
  QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"));
  { const QSqlQuery touch; }
  // The worker reads its own copy of the path. No work has been queued yet, so writing it here
  // needs no hop to the worker.
  _connection->filePath = _filePath;
  _connection->name =
      QStringLiteral("saved_games_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
  _thread->setObjectName(QStringLiteral("saved-games-db"));
  // Moved before start, so every call queued on the context runs on the worker, one at a time in
  // queue order.
  _context->moveToThread(_thread.get());
  _thread->start();
}

SavedGamesDatabase::~SavedGamesDatabase() {
  std::shared_ptr<Connection> connection = _connection;
  // Set before the drop is queued, so operations still waiting in the queue see the flag and fail
  // instead of reopening the file.
  connection->closing = true;
  // Blocking, so the connection is closed and removed on the thread that owns it before that
  // thread is stopped.
  QMetaObject::invokeMethod(
      _context.get(), [connection] { _drop(*connection); }, Qt::BlockingQueuedConnection);
  // quit ends the event loop; wait ensures nothing is running on the thread when _thread is
  // destroyed.
  _thread->quit();
  _thread->wait();
}

namespace {

// Set by instance() and null until its first call, which is how reopenInstanceForTests tells
// whether the database exists yet.
SavedGamesDatabase* processDatabase = nullptr;

}  // namespace

SavedGamesDatabase& SavedGamesDatabase::instance() {
  // A function-local static: built on the first call and destroyed at process exit.
  static SavedGamesDatabase database(defaultFilePath());
  processDatabase = &database;
  return database;
}

void SavedGamesDatabase::reopenInstanceForTests() {
  if (!processDatabase) return;  // not opened yet: its first use finds the current location
  SavedGamesDatabase& database = *processDatabase;
  // Updated on the caller's thread for filePath(). The worker uses the new path only when the
  // queued lambda runs.
  database._filePath = defaultFilePath();
  std::shared_ptr<Connection> connection = database._connection;
  // Runs after the operations queued before it, which still see the previous file.
  QMetaObject::invokeMethod(
      database._context.get(),
      [connection, path = database._filePath] {
        _drop(*connection);
        connection->filePath = path;
      },
      Qt::BlockingQueuedConnection);
}

QString SavedGamesDatabase::defaultFilePath() {
  // The result follows the application's data location at the time of the call, which is why the
  // test reopen reads it again.
  return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
      .filePath(QStringLiteral("saved_games.db"));
}

bool SavedGamesDatabase::isClosedDatabaseError(const QString& text) {
  // Matches the prefix failWith adds for a closed handle, or the phrase "already been closed". Any
  // other text, such as an unusable file or a failed read-back, is not retried.
  return text.contains(QStringLiteral("database_closed")) ||
         text.contains(QStringLiteral("already been closed"));
}

namespace {

// none is empty text; undecodable is text the bounded parser rejects; notObject is valid JSON of
// another kind, such as an array.
enum class Decoded { none, object, undecodable, notObject };

// Safe on the worker thread: records nothing.
Decoded decodeStateText(const QString& text, std::optional<StateMap>& state) {
  // Reset first, so every early return leaves the output empty even when the caller passes a
  // filled optional.
  state.reset();
  if (text.isEmpty()) return Decoded::none;
  StateMap value = parseBoundedJson(text.toStdString());
  // The bounded parser reports failure as a discarded value, which is checked here instead of
  // catching an exception.
  if (value.is_discarded()) return Decoded::undecodable;
  if (!value.is_object()) return Decoded::notObject;
  state = std::move(value);
  return Decoded::object;
}

}  // namespace

std::optional<StateMap> SavedGamesDatabase::decodeState(const QString& text) {
  std::optional<StateMap> state;
  // Only undecodable text is logged. Empty text and valid JSON that is not an object give none
  // without a record.
  if (decodeStateText(text, state) == Decoded::undecodable) {
    AppLog::record(AppErrorCode::savedGamesJson,
                   QStringLiteral("a stored game is not JSON or nests too deep"));
  }
  return state;
}

// Columns are read by position, so every query passed here must select id, is_autosave,
// saved_at_ms, custom_name and state_json in that order.
SavedGamesDatabase::ReadRow SavedGamesDatabase::_readRow(const QSqlQuery& query) {
  const auto isInteger = [](const QVariant& value) {
    // A SQLite cell can hold any type, so each value's type is checked before use. Both Int and
    // LongLong count as integers.
    return value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int;
  };
  const auto isText = [](const QVariant& value) { return value.typeId() == QMetaType::QString; };
  const QVariant id = query.value(0);
  const QVariant autosave = query.value(1);
  const QVariant savedAt = query.value(2);
  const QVariant name = query.value(3);
  const QVariant state = query.value(4);
  ReadRow row;
  SavedGameDescriptor& descriptor = row.descriptor;
  // Each value that has the table's type is kept, so that the row can still be named and
  // deleted; one of another type makes the row unreadable.
  descriptor.id = id.toString();
  // Example: a row whose saved_at_ms holds the text "12" is wrongType and keeps savedAtMs 0, but
  // it still gets its id and name.
  row.wrongType = !isText(id) || !isInteger(autosave) || !isInteger(savedAt) ||
                  (!name.isNull() && !isText(name)) || state.isNull() || !isText(state);
  // Only exactly 1 counts as autosave; 0, 2 or -1 read as library rows.
  if (isInteger(autosave)) descriptor.isAutosave = autosave.toLongLong() == 1;
  if (isInteger(savedAt)) descriptor.savedAtMs = savedAt.toLongLong();
  if (!name.isNull() && isText(name)) descriptor.customName = name.toString();
  if (!state.isNull() && isText(state)) {
    row.undecodable = decodeStateText(state.toString(), descriptor.state) == Decoded::undecodable;
  }
  // Empty state text, or JSON that is not an object, also leaves state as none. Such a row is
  // marked unreadable without counting as wrongType or undecodable.
  descriptor.unreadable = row.wrongType || !descriptor.state;
  // A game that cannot be opened is not shown as one either.
  if (descriptor.unreadable) descriptor.state.reset();
  return row;
}

void SavedGamesDatabase::_recordUnreadable(const std::vector<ReadRow>& rows) {
  // Runs on the caller's thread once the rows arrive. Rows of the wrong type give one record with
  // their count; undecodable rows give one record whatever their number.
  const auto wrongType = std::ranges::count_if(rows, &ReadRow::wrongType);
  const auto undecodable = std::ranges::count_if(rows, &ReadRow::undecodable);
  if (wrongType > 0) {
    AppLog::record(AppErrorCode::savedGamesDb,
                   QStringLiteral("%1 stored games hold values of another type").arg(wrongType));
  }
  if (undecodable > 0) {
    AppLog::record(AppErrorCode::savedGamesJson,
                   QStringLiteral("a stored game is not JSON or nests too deep"));
  }
}

QSqlDatabase& SavedGamesDatabase::_open(Connection& connection) {
  // An open handle is returned at once. Otherwise the connection is registered under its unique
  // name the first time, its folder is made, and the file is opened and checked.
  if (connection.db && connection.db->isOpen()) return *connection.db;
  if (!connection.db) {
    connection.db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection.name);
  }
  QSqlDatabase& db = *connection.db;
  // The folder is created before open so that a first run in a fresh data location can create the
  // file.
  QDir().mkpath(QFileInfo(connection.filePath).absolutePath());
  db.setDatabaseName(connection.filePath);
  // Thrown directly rather than through failWith, so the text carries no database_closed prefix
  // and _runWithRetry does not retry it.
  if (!db.open()) throw SavedGamesDatabaseError(db.lastError().text().toStdString());
  try {
    _prepareSchema(db);
  } catch (...) {
    // A file that is no database stays closed, so that the next operation looks at it again
    // (it may have been mended or moved away meanwhile).
    db.close();
    throw;
  }
  return db;
}

namespace {

qint64 pragmaValue(QSqlDatabase& db, const QString& name) {
  QSqlQuery query = prepared(db, QStringLiteral("PRAGMA ") + name, {});
  return query.next() ? query.value(0).toLongLong() : 0;
}

// The saved_games table with the columns this game reads and writes.
bool holdsSavedGamesTable(QSqlDatabase& db) {
  QSqlQuery query = prepared(db, QStringLiteral("PRAGMA table_info(saved_games)"), {});
  QStringList columns;
  while (query.next()) columns.append(query.value(1).toString());
  // Sorted so the comparison ignores column order. Any extra or missing column makes the table not
  // count as ours.
  columns.sort();
  return columns == QStringList{QStringLiteral("custom_name"), QStringLiteral("id"),
                                QStringLiteral("is_autosave"), QStringLiteral("saved_at_ms"),
                                QStringLiteral("state_json")};
}

bool isEmptyDatabase(QSqlDatabase& db) {
  // sqlite_master lists every table, index, view and trigger, so a count of zero means no schema
  // has been written into the file.
  QSqlQuery query = prepared(db, QStringLiteral("SELECT count(*) FROM sqlite_master"), {});
  return query.next() && query.value(0).toLongLong() == 0;
}

}  // namespace

void SavedGamesDatabase::_prepareSchema(QSqlDatabase& db) {
  // Settings of this connection only; nothing here writes to the file.
  execute(db, QStringLiteral("PRAGMA synchronous = FULL"));
  // Waits up to five seconds for another connection's lock instead of failing at once.
  execute(db, QStringLiteral("PRAGMA busy_timeout = 5000"));
  const qint64 id = pragmaValue(db, QStringLiteral("application_id"));
  const qint64 version = pragmaValue(db, QStringLiteral("user_version"));
  // A file already marked needs nothing more. The cases below decide whether an unmarked file may
  // be adopted.
  if (id == applicationId && version == schemaVersion) return;
  // Worked cases: id 0, version 0 and no objects is empty, so the table is created. Id 0, version
  // 1 and the matching table is unmarkedLibrary, so only the id is stamped. Id 0, version 1 with
  // other columns, or any other id, is refused.
  const bool empty = id == 0 && version == 0 && isEmptyDatabase(db);
  const bool unmarkedLibrary =
      id == 0 && version == schemaVersion && holdsSavedGamesTable(db);
  // Refusing writes nothing, and _open then closes the file, so a foreign database is left as it
  // was.
  if (!empty && !unmarkedLibrary) {
    throw SavedGamesDatabaseError(
        QStringLiteral("%1 is not a saved-games database (application id %2, version %3)")
            .arg(QFileInfo(db.databaseName()).fileName())
            .arg(id)
            .arg(version)
            .toStdString());
  }
  // The table, its index and both marks are written in one transaction, which inTransaction rolls
  // back if any statement fails.
  inTransaction(db, [&] {
    if (empty) {
      execute(db, QStringLiteral("CREATE TABLE saved_games ("
                                 "id TEXT PRIMARY KEY, "
                                 "is_autosave INTEGER NOT NULL, "
                                 "saved_at_ms INTEGER NOT NULL, "
                                 "custom_name TEXT, "
                                 "state_json TEXT NOT NULL)"));
      execute(db, QStringLiteral("CREATE INDEX idx_saved_games_saved_at "
                                 "ON saved_games (saved_at_ms DESC)"));
      execute(db, QStringLiteral("PRAGMA user_version = %1").arg(schemaVersion));
    }
    // Runs in both cases, so a new file and an adopted older library both end up carrying the id.
    execute(db, QStringLiteral("PRAGMA application_id = %1").arg(applicationId));
  });
}

void SavedGamesDatabase::_drop(Connection& connection) {
  if (!connection.db) return;
  // The handle is closed and the held QSqlDatabase released before removeDatabase, so the registry
  // entry is no longer in use when it is removed. Nothing happens when nothing was opened.
  connection.db->close();
  connection.db.reset();
  QSqlDatabase::removeDatabase(connection.name);
}

template <typename T>
T SavedGamesDatabase::_runWithRetry(Connection& connection,
                                    const std::function<T(QSqlDatabase&)>& operation) {
  try {
    return operation(_open(connection));
  } catch (const std::exception& error) {
    // Only a closed-handle error is retried; any other exception, including one from _open, goes
    // straight to the caller.
    if (!isClosedDatabaseError(QString::fromUtf8(error.what()))) throw;
  }
  // The handle was lost: open it again and try once more; a second failure goes to the caller.
  _drop(connection);
  // The operation may therefore run twice; the second run starts from a freshly opened file.
  return operation(_open(connection));
}

template <typename T>
QCoro::Task<T> SavedGamesDatabase::_run(std::function<T(QSqlDatabase&)> operation) {
  // Shared between this coroutine and the queued lambda, so it stays alive for whichever of the
  // two finishes last.
  auto promise = std::make_shared<QPromise<T>>();
  QFuture<T> future = promise->future();
  // Started before queuing, so the future is running whether or not the worker finishes before the
  // await.
  promise->start();
  std::shared_ptr<Connection> connection = _connection;
  QMetaObject::invokeMethod(
      _context.get(),
      [promise, connection, operation = std::move(operation)] {
        // Checked on the worker just before the operation would run, so work left in the queue at
        // destruction is refused instead of reopening the file.
        if (connection->closing) {
          promise->setException(
              std::make_exception_ptr(std::runtime_error("The saved-games database is closed.")));
          promise->finish();
          return;
        }
        try {
          if constexpr (std::is_void_v<T>) {
            // A void operation has no result to add; only its exception, if any, reaches the
            // future.
            _runWithRetry<T>(*connection, operation);
          } else {
            promise->addResult(_runWithRetry<T>(*connection, operation));
          }
        } catch (...) {
          promise->setException(std::current_exception());
        }
        // Reached on every path, so the awaiting coroutine always resumes.
        promise->finish();
      },
      Qt::QueuedConnection);
  try {
    if constexpr (std::is_void_v<T>) {
      co_await future;
    } else {
      co_return co_await future;
    }
  } catch (...) {
    AppLog::record(AppErrorCode::savedGamesDb, std::current_exception());
    throw;
  }
}

QCoro::Task<> SavedGamesDatabase::upsertSavedGame(QString id, bool isAutosave, qint64 savedAtMs,
                                                  std::optional<QString> customName,
                                                  StateMap state) {
  // Serialised on the caller's thread; the lambda captures the finished text by value.
  const QString json = QString::fromStdString(stateText(state));
  auto task = _run<void>([=](QSqlDatabase& db) {
    inTransaction(db, [&] {
      prepared(db,
               QStringLiteral("INSERT OR REPLACE INTO saved_games "
                              "(id, is_autosave, saved_at_ms, custom_name, state_json) "
                              "VALUES (?, ?, ?, ?, ?)"),
               {id, isAutosave ? 1 : 0, savedAtMs, nullableText(customName), json});
      // Read back inside the same transaction. A throw below rolls back the insert, so a row that
      // would be listed as unreadable is never kept.
      QSqlQuery back = prepared(
          db,
          QStringLiteral("SELECT id, is_autosave, saved_at_ms, custom_name, state_json "
                         "FROM saved_games WHERE id = ? LIMIT 1"),
          {id});
      const std::optional<ReadRow> row =
          back.next() ? std::optional<ReadRow>(_readRow(back)) : std::nullopt;
      // Only the flag and timestamp are compared with the inputs. The state only has to decode to
      // an object, and each value must have the table's type.
      if (!row || row->descriptor.unreadable || row->descriptor.isAutosave != isAutosave ||
          row->descriptor.savedAtMs != savedAtMs) {
        throw SavedGamesDatabaseError("The saved game cannot be read back as it was written.");
      }
    });
  });
  co_await task;
}

QCoro::Task<std::optional<StateMap>> SavedGamesDatabase::loadAutosave() {
  // Matches rows by the flag rather than by autosaveId; LIMIT 1 picks one row if several are
  // flagged.
  auto task = _run<std::optional<QString>>([](QSqlDatabase& db) -> std::optional<QString> {
    QSqlQuery query = prepared(
        db, QStringLiteral("SELECT state_json FROM saved_games WHERE is_autosave = ? LIMIT 1"),
        {1});
    if (!query.next()) return std::nullopt;
    return query.value(0).toString();
  });
  const std::optional<QString> text = co_await task;
  if (!text) co_return std::nullopt;
  // Decoded on the caller's thread so that undecodable text is logged there; empty text or JSON
  // that is not an object gives none.
  co_return decodeState(*text);
}

QCoro::Task<> SavedGamesDatabase::deleteAutosave() {
  auto task = _run<void>([](QSqlDatabase& db) {
    // Removes every row flagged as autosave, whatever its id.
    prepared(db, QStringLiteral("DELETE FROM saved_games WHERE is_autosave = ?"), {1});
  });
  co_await task;
}

QCoro::Task<> SavedGamesDatabase::deleteById(QString id) {
  auto task = _run<void>([id](QSqlDatabase& db) {
    // An id that does not exist deletes nothing and does not fail.
    prepared(db, QStringLiteral("DELETE FROM saved_games WHERE id = ?"), {id});
  });
  co_await task;
}

QCoro::Task<> SavedGamesDatabase::deleteByIds(QStringList ids) {
  auto task = _run<void>([ids](QSqlDatabase& db) {
    // A failure on any id rolls back the deletions made before it.
    inTransaction(db, [&] {
      for (const QString& id : ids) {
        prepared(db, QStringLiteral("DELETE FROM saved_games WHERE id = ?"), {id});
      }
    });
  });
  co_await task;
}

QCoro::Task<> SavedGamesDatabase::rename(QString id, std::optional<QString> customName) {
  auto task = _run<void>([=](QSqlDatabase& db) {
    // The is_autosave = 0 condition makes renaming the autosave, or an unknown id, change nothing
    // without failing.
    prepared(
        db,
        QStringLiteral("UPDATE saved_games SET custom_name = ? WHERE id = ? AND is_autosave = ?"),
        {nullableText(customName), id, 0});
  });
  co_await task;
}

QCoro::Task<std::vector<SavedGameDescriptor>> SavedGamesDatabase::listSavedGames() {
  // Decoded on the worker thread: a large library does not hold up the window.
  auto task = _run<std::vector<ReadRow>>([](QSqlDatabase& db) {
    QSqlQuery query =
        prepared(db,
                 QStringLiteral("SELECT id, is_autosave, saved_at_ms, custom_name, state_json "
                                "FROM saved_games ORDER BY saved_at_ms DESC"),
                 {});
    std::vector<ReadRow> rows;
    while (query.next()) rows.push_back(_readRow(query));
    return rows;
  });
  std::vector<ReadRow> rows = co_await task;
  // Logging happens here, after the hop back from the worker.
  _recordUnreadable(rows);
  std::vector<SavedGameDescriptor> descriptors;
  descriptors.reserve(rows.size());
  // The descriptors are moved out, since the rows are not used afterwards.
  for (ReadRow& row : rows) descriptors.push_back(std::move(row.descriptor));
  co_return descriptors;
}

QCoro::Task<> SavedGamesDatabase::updateStateField(QString id, nlohmann::ordered_json evaluation) {
  auto task = _run<void>([=](QSqlDatabase& db) {
    // Read and write in one transaction: the row cannot change in between.
    inTransaction(db, [&] {
      QSqlQuery query = prepared(
          db, QStringLiteral("SELECT state_json FROM saved_games WHERE id = ? LIMIT 1"), {id});
      // A missing row ends the body normally, so the empty transaction still commits.
      if (!query.next()) return;
      StateMap state = parseBoundedJson(query.value(0).toString().toStdString());
      // Text that is undecodable or not an object is left as stored rather than overwritten.
      if (!state.is_object()) return;
      // Replaces any earlier evaluation and leaves the other keys as they were.
      state["evaluation"] = evaluation;
      // The select is finished before the update on the same connection, so its cursor is released
      // first.
      query.finish();
      prepared(db, QStringLiteral("UPDATE saved_games SET state_json = ? WHERE id = ?"),
               {QString::fromStdString(stateText(state)), id});
    });
  });
  co_await task;
}

QCoro::Task<> SavedGamesDatabase::closeConnection() {
  // Goes through _run like any other work, so it closes only after earlier queued operations. The
  // next operation finds the handle closed, and _open opens it again.
  auto task = _run<void>([](QSqlDatabase& db) { db.close(); });
  co_await task;
}

}  // namespace zorvathan
