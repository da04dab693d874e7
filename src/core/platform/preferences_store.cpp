/*
 * Holds the preferences as one ordered JSON object and mirrors every change to one file. reload
 * empties the object and takes the file's content only when it parses as an object; any other file
 * is renamed aside, and if that rename fails, writes stay blocked. Getters answer from memory.
 * Setters and remove build a changed copy, save it, and adopt it only after the write succeeded.
 */
#include "core/platform/preferences_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "core/platform/app_log.h"
#include "core/platform/atomic_file.h"
#include "core/platform/bounded_json.h"

namespace zorvathan {

namespace {

std::string utf8(const QString& text) {
  return text.toStdString();
}

QString fromUtf8(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

PreferencesStore::PreferencesStore(QString filePath) : _filePath(std::move(filePath)) {
  reload();
}

namespace {

QString defaultPreferencesPath() {
  return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
         QStringLiteral("/preferences.json");
}

// Set by instance(), so reopenInstanceForTests can reach the static store without being the call
// that creates it.
PreferencesStore* processStore = nullptr;

}  // namespace

PreferencesStore& PreferencesStore::instance() {
  static PreferencesStore store(defaultPreferencesPath());
  processStore = &store;
  return store;
}

void PreferencesStore::reopenInstanceForTests() {
  if (!processStore) return;  // not read yet: its first use finds the current location
  processStore->_filePath = defaultPreferencesPath();
  processStore->reload();
}

void PreferencesStore::reload() {
  // Reset first so that every early return below leaves an empty store, and whether writes are
  // blocked is decided anew from the file as it is now.
  _values = nlohmann::ordered_json::object();
  _writesBlocked = false;
  QFile file(_filePath);
  // No file yet is the normal first run: empty settings, nothing moved aside.
  if (!file.exists()) return;
  if (!file.open(QIODevice::ReadOnly)) {
    const QString reason = file.errorString();
    file.close();
    setAsideDamagedFile(QStringLiteral("cannot be opened: ") + reason);
    return;
  }
  const QByteArray bytes = file.readAll();
  file.close();
  auto parsed = parseBoundedJson(std::string_view(bytes.constData(), std::size_t(bytes.size())));
  // Only an object is kept; any other parse result sends the file aside and leaves the store
  // empty.
  if (!parsed.is_object()) {
    setAsideDamagedFile(QStringLiteral("is not a JSON object"));
    return;
  }
  _values = std::move(parsed);
}

void PreferencesStore::setAsideDamagedFile(const QString& reason) {
  const QString stamped =
      _filePath + QStringLiteral(".damaged-") +
      QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
  // A copy made in the same millisecond must not take the rename down with it.
  QString copy = stamped;
  // A second copy in the same millisecond gets the suffix -2, a third -3, and so on.
  for (int n = 2; QFileInfo::exists(copy); ++n) {
    copy = stamped + QLatin1Char('-') + QString::number(n);
  }
  const QString name = QFileInfo(_filePath).fileName();
  // Once the damaged file is out of the way, the next save creates a fresh file, and
  // takeDamagedCopy can tell the user where the old one went.
  if (QFile::rename(_filePath, copy)) {
    _damagedCopy = copy;
    AppLog::record(AppErrorCode::preferencesDamaged,
                   name + QStringLiteral(" ") + reason + QStringLiteral("; kept as ") +
                       QFileInfo(copy).fileName() + QStringLiteral(", settings reset"));
    return;
  }
  // The file stays in place, and save refuses every write until a later reload finds it readable
  // or manages to move it.
  _writesBlocked = true;
  AppLog::record(AppErrorCode::preferencesDamaged,
                 name + QStringLiteral(" ") + reason +
                     QStringLiteral(" and cannot be moved aside; settings are not saved"));
}

const nlohmann::ordered_json* PreferencesStore::find(const QString& key) const {
  auto it = _values.find(utf8(key));
  return it == _values.end() ? nullptr : &*it;
}

bool PreferencesStore::contains(const QString& key) const {
  return find(key) != nullptr;
}

std::optional<bool> PreferencesStore::getBool(const QString& key) const {
  const auto* v = find(key);
  if (!v || !v->is_boolean()) return std::nullopt;
  return v->get<bool>();
}

std::optional<qint64> PreferencesStore::getInt(const QString& key) const {
  const auto* v = find(key);
  if (!v || !v->is_number_integer()) return std::nullopt;
  // An integer above INT64_MAX, such as 18446744073709551615, is held as unsigned and would not
  // fit in qint64, so it reads as absent.
  if (v->is_number_unsigned() && v->get<std::uint64_t>() > std::uint64_t(INT64_MAX)) {
    return std::nullopt;
  }
  return v->get<qint64>();
}

std::optional<double> PreferencesStore::getDouble(const QString& key) const {
  const auto* v = find(key);
  // A whole number stored as an integer, such as 3, is not a float in JSON terms, so it reads as
  // absent here.
  if (!v || !v->is_number_float()) return std::nullopt;
  return v->get<double>();
}

std::optional<QString> PreferencesStore::getString(const QString& key) const {
  const auto* v = find(key);
  if (!v || !v->is_string()) return std::nullopt;
  return fromUtf8(v->get<std::string>());
}

std::optional<QStringList> PreferencesStore::getStringList(const QString& key) const {
  const auto* v = find(key);
  if (!v || !v->is_array()) return std::nullopt;
  QStringList list;
  for (const auto& item : *v) {
    // One non-text item makes the whole list absent rather than returning a shortened list.
    if (!item.is_string()) return std::nullopt;
    list.append(fromUtf8(item.get<std::string>()));
  }
  return list;
}

void PreferencesStore::setBool(const QString& key, bool value) {
  put(key, value);
}

void PreferencesStore::setInt(const QString& key, qint64 value) {
  put(key, value);
}

void PreferencesStore::setDouble(const QString& key, double value) {
  put(key, value);
}

void PreferencesStore::setString(const QString& key, const QString& value) {
  put(key, utf8(value));
}

void PreferencesStore::setStringList(const QString& key, const QStringList& value) {
  auto list = nlohmann::ordered_json::array();
  for (const QString& item : value) list.push_back(utf8(item));
  put(key, std::move(list));
}

void PreferencesStore::remove(const QString& key) {
  // Removing an absent key writes nothing, so it succeeds even while writes are blocked.
  if (!contains(key)) return;
  // The change goes into a copy first: if save throws, _values keeps the old content and still
  // matches the file.
  auto next = _values;
  next.erase(utf8(key));
  save(next);
  _values = std::move(next);
}

void PreferencesStore::put(const QString& key, nlohmann::ordered_json value) {
  // Same copy-then-save order as remove; a new key goes at the end, because the object keeps
  // insertion order.
  auto next = _values;
  next[utf8(key)] = std::move(value);
  save(next);
  _values = std::move(next);
}

void PreferencesStore::save(const nlohmann::ordered_json& values) const {
  // Checked before anything touches the disk, so a blocked store never replaces the unreadable
  // file.
  if (_writesBlocked) {
    throw PreferencesStoreError("the preferences file is unreadable and was kept as it is");
  }
  const QFileInfo info(_filePath);
  if (!QDir().mkpath(info.absolutePath())) {
    throw PreferencesStoreError("cannot create the preferences folder " +
                                utf8(info.absolutePath()));
  }
  // Invalid UTF-16 in a text must not make the dump throw halfway through.
  const std::string text =
      values.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
  // The atomic writer's own error becomes a PreferencesStoreError, so setter callers handle write
  // failures with the same type as the other failures.
  try {
    writeFileAtomically(_filePath, QByteArray::fromStdString(text));
  } catch (const AtomicFileError& error) {
    throw PreferencesStoreError(std::string("cannot write the preferences: ") + error.what());
  }
}

}  // namespace zorvathan
