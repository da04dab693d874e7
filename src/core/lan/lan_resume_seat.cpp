/*
 * Keeps the guest's seat as a small JSON file, lan_seat.json, in the directory of the saved-games
 * database. load reads it back and refuses a file that is missing, larger than 4096 bytes, not an
 * object, or lacking either text. store writes both fields with one atomic file write, and clear
 * deletes the file.
 */
#include "core/lan/lan_resume_seat.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/persistence/saved_games_database.h"
#include "core/platform/app_log.h"
#include "core/platform/atomic_file.h"
#include "core/platform/bounded_json.h"

namespace zorvathan {

namespace {

// Two short texts; anything larger is not this file.
constexpr qint64 largestFile = 4096;

QString seatPath() {
  return QFileInfo(SavedGamesDatabase::defaultFilePath())
      .dir()
      .filePath(QStringLiteral("lan_seat.json"));
}

}  // namespace

std::optional<LanResumeSeat> LanResumeSeat::load() {
  QFile file(seatPath());
  // The size is checked before reading, so a large file at that path is never read into memory.
  if (!file.exists() || file.size() > largestFile || !file.open(QIODevice::ReadOnly)) {
    return std::nullopt;
  }
  const QByteArray bytes = file.readAll();
  const nlohmann::ordered_json json = parseBoundedJson(std::string_view(bytes.constData(), std::size_t(bytes.size())));
  if (!json.is_object()) return std::nullopt;
  const auto text = [&](const char* key) -> QString {
    const auto found = json.find(key);
    return found != json.end() && found->is_string()
               ? QString::fromStdString(found->get<std::string>())
               : QString();
  };
  // A field that is missing or not a string becomes empty, and either empty field makes the whole
  // seat none.
  LanResumeSeat seat{text("hostInstanceId"), text("token")};
  if (seat.hostInstanceId.isEmpty() || seat.token.isEmpty()) return std::nullopt;
  return seat;
}

void LanResumeSeat::store(const LanResumeSeat& seat) {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["hostInstanceId"] = seat.hostInstanceId.toStdString();
  json["token"] = seat.token.toStdString();
  try {
    // The directory is created before the write. Any exception from creating it or writing the
    // file is caught and logged, not passed to the caller.
    QDir().mkpath(QFileInfo(seatPath()).absolutePath());
    writeFileAtomically(seatPath(), QByteArray::fromStdString(json.dump()));
  } catch (const std::exception& error) {
    AppLog::record(AppErrorCode::saveGameState, error);
  }
}

void LanResumeSeat::clear() {
  QFile::remove(seatPath());
}

}  // namespace zorvathan
