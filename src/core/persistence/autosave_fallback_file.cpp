/*
 * Keeps the autosave in one JSON file beside the saved-games database. write wraps the state map
 * and its time in an object and replaces the file atomically. read checks the file's size and
 * shape before giving it back as the autosave row, and remove deletes the file. Failures of the
 * write and the read are logged and turned into false or none.
 */
#include "core/persistence/autosave_fallback_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/persistence/saved_games_database.h"
#include "core/platform/app_error_code.h"
#include "core/platform/app_log.h"
#include "core/platform/atomic_file.h"
#include "core/platform/bounded_json.h"

namespace zorvathan {

namespace {

// An autosave is a few kilobytes; a file far past that is not one of ours.
constexpr qint64 kLargestFile = 16 * 1024 * 1024;

}  // namespace

QString AutosaveFallbackFile::filePath() {
  return QFileInfo(SavedGamesDatabase::defaultFilePath()).dir().filePath(
      QStringLiteral("autosave.json"));
}

bool AutosaveFallbackFile::write(const StateMap& state, qint64 savedAtMs) {
  nlohmann::ordered_json file = nlohmann::ordered_json::object();
  file["savedAtMs"] = savedAtMs;
  file["state"] = state;
  // Invalid UTF-8 in the state's strings is replaced rather than making dump throw, and dump runs
  // outside the try below.
  const std::string text =
      file.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  try {
    // The database's folder is made first so that the atomic write has a folder to put its file
    // in; mkpath does nothing when the folder is already there.
    QDir().mkpath(QFileInfo(filePath()).absolutePath());
    writeFileAtomically(filePath(), QByteArray::fromStdString(text));
    return true;
  } catch (const std::exception& error) {
    AppLog::record(AppErrorCode::saveGameState, error);
    return false;
  }
}

std::optional<SavedGameDescriptor> AutosaveFallbackFile::read() {
  QFile file(filePath());
  if (!file.exists()) return std::nullopt;
  // The size is checked before reading, so an oversized file is never loaded into memory.
  if (file.size() > kLargestFile || !file.open(QIODevice::ReadOnly)) {
    AppLog::record(AppErrorCode::savedGamesJson, QStringLiteral("the kept autosave cannot be read"));
    return std::nullopt;
  }
  const nlohmann::ordered_json kept = parseBoundedJson(file.readAll().toStdString());
  // A document that is not an object is treated as lacking both members, so it fails the check
  // below like a file missing them.
  const auto state = kept.is_object() ? kept.find("state") : kept.end();
  const auto savedAt = kept.is_object() ? kept.find("savedAtMs") : kept.end();
  if (state == kept.end() || !state->is_object() || savedAt == kept.end() ||
      !savedAt->is_number_integer()) {
    AppLog::record(AppErrorCode::savedGamesJson, QStringLiteral("the kept autosave cannot be read"));
    return std::nullopt;
  }
  SavedGameDescriptor row;
  // The row takes the database's autosave id, so it can stand in place of the database's own
  // autosave row.
  row.id = SavedGamesDatabase::autosaveId;
  row.isAutosave = true;
  row.savedAtMs = savedAt->get<qint64>();
  row.state = *state;
  return row;
}

void AutosaveFallbackFile::remove() {
  QFile::remove(filePath());
}

}  // namespace zorvathan
