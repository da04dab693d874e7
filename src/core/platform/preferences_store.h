#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <utility>

namespace zorvathan {

class PreferencesStoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The user's key/value preferences: one JSON file under the application's config location,
// rewritten atomically on every change. Each value keeps its JSON type (bool, integer,
// double, text, list of texts); a value of another type than asked for reads as absent. A file
// that cannot be read loads as empty, so it never stops the application, but it is never
// overwritten either: it is renamed to "<file>.damaged-<time>" first, and recorded in the error
// log. When it cannot be moved, writes fail instead of replacing it. UI thread only.
class PreferencesStore {
 public:
  explicit PreferencesStore(QString filePath);

  // The process-wide store at "<AppConfigLocation>/preferences.json", read on first use.
  static PreferencesStore& instance();
  // Tests only, never called by the game: when the process-wide store exists, points it at the
  // file of the current AppConfigLocation and reads that, so that each test starts from its own
  // folder. References to the store stay valid.
  static void reopenInstanceForTests();

  const QString& filePath() const { return _filePath; }
  // Reads the file again, dropping what is held in memory.
  void reload();

  // Where the last load moved a file it could not read, once: the caller tells the user that
  // the settings were reset.
  std::optional<QString> takeDamagedCopy() { return std::exchange(_damagedCopy, std::nullopt); }

  bool contains(const QString& key) const;
  std::optional<bool> getBool(const QString& key) const;
  std::optional<qint64> getInt(const QString& key) const;
  std::optional<double> getDouble(const QString& key) const;
  std::optional<QString> getString(const QString& key) const;
  std::optional<QStringList> getStringList(const QString& key) const;

  // Each write reaches the disk before it returns; a failed write throws
  // PreferencesStoreError and leaves the previous value in place.
  void setBool(const QString& key, bool value);
  void setInt(const QString& key, qint64 value);
  void setDouble(const QString& key, double value);
  void setString(const QString& key, const QString& value);
  void setStringList(const QString& key, const QStringList& value);
  void remove(const QString& key);

 private:
  const nlohmann::ordered_json* find(const QString& key) const;
  void put(const QString& key, nlohmann::ordered_json value);
  void save(const nlohmann::ordered_json& values) const;
  void setAsideDamagedFile(const QString& reason);

  QString _filePath;
  nlohmann::ordered_json _values = nlohmann::ordered_json::object();
  std::optional<QString> _damagedCopy;
  // An unreadable file that could not be moved aside: it must not be overwritten.
  bool _writesBlocked = false;
};

}  // namespace zorvathan
