/*
 * Keeps the process's error journal. record builds a key from the code and the scrubbed first line
 * of the message. On a key's first sight in a run it adds a headline line, plus an indented stack.
 * On later sightings it rewrites that headline with a count. roll moves the oldest lines into
 * queued archive text, and scheduleFlush arms a one-shot timer that leads to writeNow. writeNow
 * writes the queued gzip archives and then replaces the journal file atomically. Until init sets
 * the path, everything stays in memory; init then puts those lines after the ones loaded from the
 * file.
 */
#include "core/platform/app_log.h"

#include <zlib.h>

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "core/platform/atomic_file.h"
#include "core/platform/online_request_abandoned.h"

namespace zorvathan {

namespace {

const QString journalFileName = QStringLiteral("app_log.txt");
// Archive files are named prefix + number + suffix, and archiveNumber parses exactly this shape
// back.
const QString archivePrefix = QStringLiteral("app_log.");
const QString archiveSuffix = QStringLiteral(".gz");
// Marks where text was dropped. It goes in front of a cut report and, trimmed, in front of the
// archived part of an oversized journal file.
const QString leftOutNotice = QStringLiteral("... (older lines left out)\n");

// Raised by fail and caught inside init, writeNow, readable and recordText, so it never leaves the
// journal.
class JournalError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const QString& message) {
  throw JournalError(message.toStdString());
}

QByteArray gzipCompress(const QByteArray& input) {
  z_stream stream{};
  // Window bits 15 + 16 ask zlib for a gzip wrapper instead of a raw zlib stream, matching the
  // ".gz" names.
  if (deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    fail(QStringLiteral("gzip: cannot start the compressor"));
  }
  // The buffer is sized from deflateBound so that a single Z_FINISH call can end the stream. If
  // the output did not fit, deflate would not return Z_STREAM_END and the check below would fail.
  QByteArray output(int(deflateBound(&stream, uLong(input.size()))) + 32, Qt::Uninitialized);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
  stream.avail_in = uInt(input.size());
  stream.next_out = reinterpret_cast<Bytef*>(output.data());
  stream.avail_out = uInt(output.size());
  const int result = deflate(&stream, Z_FINISH);
  const auto written = stream.total_out;
  deflateEnd(&stream);
  if (result != Z_STREAM_END) fail(QStringLiteral("gzip: compression failed"));
  // total_out is the compressed length, so the unused end of the buffer is cut off.
  output.truncate(int(written));
  return output;
}

QByteArray gzipDecompress(const QByteArray& input) {
  z_stream stream{};
  // 15 + 16 accepts only gzip-wrapped data, the form gzipCompress writes.
  if (inflateInit2(&stream, 15 + 16) != Z_OK) fail(QStringLiteral("gzip: cannot start"));
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
  stream.avail_in = uInt(input.size());
  QByteArray output;
  char buffer[16384];
  int result = Z_OK;
  // Inflates in 16 KiB pieces until the end marker, appending whatever each pass produced.
  while (result != Z_STREAM_END) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    result = inflate(&stream, Z_NO_FLUSH);
    if (result != Z_OK && result != Z_STREAM_END) {
      inflateEnd(&stream);
      fail(QStringLiteral("gzip: corrupt archive"));
    }
    output.append(buffer, int(sizeof buffer - stream.avail_out));
    // The input is used up, output space is left, and the end marker has not come: the archive
    // stopped early.
    if (result == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) {
      inflateEnd(&stream);
      fail(QStringLiteral("gzip: truncated archive"));
    }
  }
  inflateEnd(&stream);
  return output;
}

QString strictUtf8(const QByteArray& bytes) {
  // Any malformed byte sequence sets hasError, so a damaged archive fails here rather than
  // reaching the report as replacement characters.
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = decoder.decode(bytes);
  if (decoder.hasError()) fail(QStringLiteral("archive is not UTF-8"));
  return text;
}

// Removes only trailing whitespace, so a stack that ends in newlines does not add empty indented
// lines.
QString withoutTrailingSpace(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text.at(end - 1).isSpace()) --end;
  return text.left(end);
}

// Rethrows the exception to reach its message: what() for standard exceptions, a fixed text for
// anything else.
QString exceptionText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("unknown error");
  }
}

}  // namespace

AppLogJournal::AppLogJournal() = default;
// Defined here, where QTimer is a complete type, because the unique_ptr member needs that type to
// destroy it.
AppLogJournal::~AppLogJournal() = default;

// Puts every field back to its initial value. The timer object is only stopped, but its timeout
// then reaches writeNow, which does nothing while _journal is empty.
void AppLogJournal::resetForTests() {
  if (_flushTimer) _flushTimer->stop();
  _journal.reset();
  _lines.clear();
  _lineOf.clear();
  _countOf.clear();
  _headlineOf.clear();
  _pendingArchives.clear();
  _flushDelay = std::chrono::milliseconds(1000);
  _dirty = false;
  _nextArchive = 1;
  _runStarted = false;
}

QString AppLogJournal::stamp() {
  // UTC with a two-digit year, to the second, so two records in the same second get the same
  // stamp.
  return QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyMMdd-HHmmss"));
}

QString AppLogJournal::scrub(const QString& text) {
  static const QRegularExpression url(
      QStringLiteral(R"((\b[a-z][a-z0-9+.-]*://[^/\s?]+)[^\s,)]*)"));
  // Any four dot-separated groups of one to three digits become <ip>; no group is checked against
  // 255.
  static const QRegularExpression ipv4(QStringLiteral(R"(\b\d{1,3}(?:\.\d{1,3}){3}\b)"));
  // The prefix and the folder name right after it become <home>, while the rest of the path stays.
  static const QRegularExpression home(
      QStringLiteral(R"((?:/Users/|/home/|[A-Za-z]:\\Users\\)[^/\\\s]+)"));
  QString result = text;
  // A URL keeps its host, so when that host is an IPv4 address, the replacement on the next line
  // still hides it.
  result.replace(url, QStringLiteral("\\1"));
  result.replace(ipv4, QStringLiteral("<ip>"));
  result.replace(home, QStringLiteral("<home>"));
  return result;
}

// Works on the last path segment only. app_log.12.gz gives 12, while app_log.gz, app_log.x.gz and
// app_log.-3.gz give 0, which every caller reads as "not an archive".
int AppLogJournal::archiveNumber(const QString& fileName) {
  const QString name = fileName.section(QLatin1Char('/'), -1);
  if (!name.startsWith(archivePrefix) || !name.endsWith(archiveSuffix)) return 0;
  const qsizetype length = name.size() - archivePrefix.size() - archiveSuffix.size();
  if (length <= 0) return 0;
  bool ok = false;
  const int number = name.mid(archivePrefix.size(), length).toInt(&ok);
  return ok ? std::max(number, 0) : 0;
}

// The coroutine awaits nothing, so all its work is done before it returns. A failure before the
// path is set leaves _journal empty, and records then stay in memory only.
QCoro::Task<> AppLogJournal::init(const QString& directory) {
  try {
    if (directory.isEmpty()) fail(QStringLiteral("no application support directory"));
    if (!QDir().mkpath(directory)) fail(QStringLiteral("cannot create ") + directory);
    const QString path = QDir(directory).filePath(journalFileName);

    QFile file(path);
    if (file.exists()) {
      if (!file.open(QIODevice::ReadOnly)) fail(file.errorString());
      const QStringList loaded = loadLines(file);
      // Lines recorded before the journal was opened follow the loaded ones; their entries
      // must still point at their own first lines.
      for (auto& [key, index] : _lineOf) index += int(loaded.size());
      // With 300 loaded lines and 2 earlier records, the earlier lines land at 300 and 301, the
      // indexes _lineOf now holds.
      _lines = loaded + _lines;
    }
    _journal = path;

    const auto existing = archives();
    // Numbering continues after the highest archive present, so a new archive never overwrites an
    // existing one.
    if (!existing.empty()) _nextArchive = existing.back().number + 1;
    // The loaded lines plus the earlier ones may exceed maxLines. Now that _journal is set, the
    // excess goes to an archive instead of being discarded.
    roll();
    // Writes only when something is owed: records made before init, or archive text from loadLines
    // or roll.
    if (_dirty || !_pendingArchives.isEmpty()) scheduleFlush();
  } catch (const std::exception& e) {
    qDebug().noquote() << QStringLiteral("[AppLog] journal file unavailable: ") +
                              QString::fromUtf8(e.what());
  }
  co_return;
}

QStringList AppLogJournal::loadLines(QFile& file) {
  const auto split = [](const QByteArray& bytes) {
    QString text = QString::fromUtf8(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
  };
  // From the first whole line on: a cut never leaves half a line, nor half a character.
  const auto fromWholeLine = [](const QByteArray& bytes) {
    const qsizetype lineBreak = bytes.indexOf('\n');
    return lineBreak < 0 ? QByteArray() : bytes.mid(lineBreak + 1);
  };
  const qint64 size = file.size();
  // A file of at most 256 KiB is read whole, and nothing is archived.
  if (size <= maxLoadedBytes) return split(file.readAll());

  // A start-up must not wait for a file of any size: only its end is read.
  const qint64 tailStart = size - maxLoadedBytes;
  // For a 2048 KiB file, tailStart is 1792 KiB and olderStart 768 KiB: 1024 KiB goes to an archive
  // and the first 768 KiB is dropped.
  const qint64 olderStart = std::max<qint64>(0, tailStart - maxArchivedBytes);
  if (!file.seek(olderStart)) fail(file.errorString());
  QByteArray older = file.read(tailStart - olderStart);
  QByteArray tail = file.read(maxLoadedBytes);
  // A short read means the file changed while being read. The failure reaches init's catch, so the
  // journal stays in memory only.
  if (older.size() != tailStart - olderStart || tail.size() != maxLoadedBytes) {
    fail(QStringLiteral("journal file shrank while it was read"));
  }
  // The line the cut falls into belongs to the older part.
  const qsizetype firstBreak = tail.indexOf('\n');
  // If the tail begins mid-line, that piece, up to and including its line break, moves to the
  // older part. With no break at all, the whole tail moves there and no lines are loaded.
  older += firstBreak < 0 ? tail : tail.left(firstBreak + 1);
  tail = firstBreak < 0 ? QByteArray() : tail.mid(firstBreak + 1);
  // Only when bytes before olderStart were dropped can the older part begin mid-line, so only then
  // is its first partial line skipped.
  if (olderStart > 0) older = fromWholeLine(older);
  QStringList olderLines = split(older);
  // Trimmed, because join adds the line break.
  if (olderStart > 0) olderLines.prepend(leftOutNotice.trimmed());
  // Only queued here; writeNow writes it after init has set _journal.
  if (!olderLines.isEmpty()) _pendingArchives.append(olderLines.join(QLatin1Char('\n')));
  return split(tail);
}

void AppLogJournal::record(AppErrorCode code, const QString& error,
                           const std::optional<QString>& stack) {
  recordText(code, error, stack);
}

void AppLogJournal::record(AppErrorCode code, const std::exception& error,
                           const std::optional<QString>& stack) {
  // An abandoned online request is not recorded at all.
  if (dynamic_cast<const OnlineRequestAbandoned*>(&error)) return;
  recordText(code, QString::fromUtf8(error.what()), stack);
}

void AppLogJournal::record(AppErrorCode code, std::exception_ptr error,
                           const std::optional<QString>& stack) {
  // A null exception_ptr cannot be rethrown, so it is recorded as an unknown error.
  if (!error) {
    recordText(code, QStringLiteral("unknown error"), stack);
    return;
  }
  // Rethrown only to test the type; any other exception falls through and is recorded with its
  // message.
  try {
    std::rethrow_exception(error);
  } catch (const OnlineRequestAbandoned&) {
    return;
  } catch (...) {
  }
  recordText(code, exceptionText(error), stack);
}

void AppLogJournal::recordText(AppErrorCode code, const QString& error,
                               const std::optional<QString>& stack) {
  try {
    const QString now = stamp();
    // Only the first line forms the key, scrubbed and cut to 160 characters plus "...". Messages
    // that differ only in later lines, or beyond the cut, count as one error.
    QString headline = scrub(error.section(QLatin1Char('\n'), 0, 0));
    if (headline.size() > maxHeadlineLength) {
      headline = headline.left(maxHeadlineLength) + QStringLiteral("...");
    }
    const QString key = zorvathan::code(code) + QLatin1Char(' ') + headline;

    auto found = _lineOf.find(key);
    if (found == _lineOf.end()) {
      // Only new errors add lines, so a run that records nothing leaves no "--- run" marker.
      if (!_runStarted) {
        _runStarted = true;
        _lines.append(QStringLiteral("--- run ") + now);
      }
      const QString first = now + QLatin1Char(' ') + key;
      // The index of the headline about to be appended. roll shifts it and drops the entry once
      // its line rolls away, so a later repeat starts a new headline.
      _lineOf[key] = int(_lines.size());
      _countOf[key] = 1;
      _headlineOf[key] = first;
      _lines.append(first);
      if (stack) {
        const QStringList stackLines =
            withoutTrailingSpace(*stack).split(QLatin1Char('\n')).mid(0, maxStackLines);
        for (const QString& line : stackLines) _lines.append(QStringLiteral("    ") + scrub(line));
      }
      // Rolls after the index is stored, so the new entry is shifted along with the others.
      roll();
      qDebug().noquote() << QStringLiteral("[AppLog] ") + key;
    } else {
      const int count = ++_countOf[key];
      // Rebuilt from the original headline each time, so on the third sighting it reads "<first
      // line> (x3, last <stamp>)". The line count is unchanged, so no roll is needed.
      _lines[found->second] =
          _headlineOf[key] + QStringLiteral(" (x%1, last %2)").arg(count).arg(now);
    }
    scheduleFlush();
  } catch (...) {
    // Recording must never disturb the caller.
  }
}

void AppLogJournal::roll() {
  if (_lines.size() <= maxLines) return;
  // With a journal, 501 lines drop to 250 by moving 251 into an archive. Without one, only the
  // excess over 500 is removed, so every later new line rolls again.
  const int removed = int(_lines.size()) - (_journal ? keptLinesAfterRoll : maxLines);
  if (_journal) _pendingArchives.append(_lines.mid(0, removed).join(QLatin1Char('\n')));
  _lines.remove(0, removed);
  // Keeps _lineOf pointing at the same text. A headline whose line was removed loses its entries
  // in all three maps.
  for (auto it = _lineOf.begin(); it != _lineOf.end();) {
    it->second -= removed;
    if (it->second < 0) {
      _countOf.erase(it->first);
      _headlineOf.erase(it->first);
      it = _lineOf.erase(it);
    } else {
      ++it;
    }
  }
}

void AppLogJournal::scheduleFlush() {
  // Set even when there is no file yet, so that init later knows earlier records still need
  // writing.
  _dirty = true;
  if (!_journal) return;
  // Created on first need and destroyed with the journal, which also ends the connection whose
  // lambda captures this.
  if (!_flushTimer) {
    _flushTimer = std::make_unique<QTimer>();
    _flushTimer->setSingleShot(true);
    QObject::connect(_flushTimer.get(), &QTimer::timeout, [this] { static_cast<void>(flush()); });
  }
  // A running timer is not restarted, so records arriving within the delay share one write, made
  // one delay after the first of them.
  if (_flushTimer->isActive()) return;
  _flushTimer->start(_flushDelay);
}

// The whole write happens synchronously; the Task only lets callers co_await it.
QCoro::Task<> AppLogJournal::flush() {
  writeNow();
  co_return;
}

void AppLogJournal::writeNow() {
  if (!_journal) return;
  if (!_dirty && _pendingArchives.isEmpty()) return;
  _dirty = false;
  // The file ends with a newline, and loadLines drops the empty last piece this leaves.
  const QByteArray snapshot = (dump() + QLatin1Char('\n')).toUtf8();
  const QStringList pending = std::exchange(_pendingArchives, {});
  // Writes run to completion here, one after the other, so they can never overlap.
  try {
    // Archives are written first, so the lines moved out of memory are on disk before the journal
    // file that no longer holds them replaces the old one.
    for (const QString& text : pending) writeArchive(text);
    writeFileAtomically(*_journal, snapshot);
  } catch (const std::exception& e) {
    qDebug().noquote() << QStringLiteral("[AppLog] journal write failed: ") +
                              QString::fromUtf8(e.what());
  }
}

void AppLogJournal::writeArchive(const QString& text) {
  // The number is used up even if the write fails, so the next archive never reuses it.
  const int number = _nextArchive++;
  const QString path =
      QFileInfo(*_journal).dir().filePath(archivePrefix + QString::number(number) + archiveSuffix);
  const QByteArray compressed = gzipCompress(text.toUtf8());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) fail(file.errorString());
  if (file.write(compressed) != compressed.size() || !file.flush()) fail(file.errorString());
  file.close();

  auto existing = archives();
  // Keeps the 20 highest numbers. With 23 archives, the entries at indexes 0 to 2, the oldest, are
  // removed. Failed removals are ignored.
  for (size_t i = 0; i + maxArchives < existing.size(); ++i) QFile::remove(existing[i].path);
}

// Sorted by parsed number, not by name, so app_log.10.gz comes after app_log.9.gz.
std::vector<AppLogJournal::ArchiveFile> AppLogJournal::archives() const {
  std::vector<ArchiveFile> result;
  if (!_journal) return result;
  const QDir folder = QFileInfo(*_journal).dir();
  for (const QFileInfo& info : folder.entryInfoList(QDir::Files)) {
    const int number = archiveNumber(info.fileName());
    if (number > 0) result.push_back({number, info.filePath()});
  }
  std::sort(result.begin(), result.end(),
            [](const ArchiveFile& a, const ArchiveFile& b) { return a.number < b.number; });
  return result;
}

QString AppLogJournal::dump() const {
  return _lines.join(QLatin1Char('\n'));
}

QCoro::Task<QString> AppLogJournal::readable() {
  QStringList texts;
  if (!_lines.isEmpty()) texts.append(dump());
  if (_journal) {
    // Flushing first puts any queued archive text on disk, so the loop below sees it.
    co_await flush();
    try {
      // Newest first, and no further back than the report shows.
      qsizetype length = texts.isEmpty() ? 0 : texts.front().size();
      const auto existing = archives();
      for (auto archive = existing.rbegin();
           archive != existing.rend() && length < maxReadableLength; ++archive) {
        QFile file(archive->path);
        if (!file.open(QIODevice::ReadOnly)) fail(file.errorString());
        // A damaged or non-UTF-8 archive ends the loop, and the archives already read stay in the
        // report.
        texts.prepend(strictUtf8(gzipDecompress(file.readAll())));
        length += texts.front().size() + 1;
      }
    } catch (const std::exception& e) {
      qDebug().noquote() << QStringLiteral("[AppLog] journal archives unreadable: ") +
                                QString::fromUtf8(e.what());
    }
  }
  const QString all = texts.join(QLatin1Char('\n'));
  if (all.size() <= maxReadableLength) co_return all;

  // For 250,000 characters, start falls the limit minus the notice length before the end. It then
  // moves past the next line break so that no partial line shows, and the notice fits within the
  // limit.
  qsizetype start = all.size() - (maxReadableLength - leftOutNotice.size());
  const qsizetype lineBreak = all.indexOf(QLatin1Char('\n'), start);
  if (lineBreak >= 0) start = lineBreak + 1;
  co_return leftOutNotice + all.mid(start);
}

AppLogJournal& AppLog::journal() {
  // Created on first use and shared by every AppLog call.
  static AppLogJournal instance;
  return instance;
}

QCoro::Task<> AppLog::init() {
  // An empty writable location makes init keep the journal in memory only.
  co_await journal().init(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

namespace {

// The handler that was installed before this one, run once the journal is written.
std::terminate_handler previousTerminate = nullptr;
// Set on the first entry into the handler, so a terminate raised while recording or writing goes
// straight on to the previous handler and abort.
std::atomic_flag terminating = ATOMIC_FLAG_INIT;

void recordAndWriteBeforeTerminate() {
  // A second way in (the journal failing on the way out) goes straight on.
  if (!terminating.test_and_set()) {
    // Null when terminate was reached without an exception being handled. Nothing new is recorded
    // then, but pending records are still written.
    if (std::exception_ptr error = std::current_exception()) {
      AppLog::record(AppErrorCode::uncaught, error);
    }
    AppLog::journal().writeNow();
  }
  if (previousTerminate) previousTerminate();
  // A terminate handler must not return, so abort follows whatever the previous handler did.
  std::abort();
}

}  // namespace

void AppLog::installTerminateHandler() {
  std::terminate_handler previous = std::set_terminate(recordAndWriteBeforeTerminate);
  // Without this check, a second install would store this handler as its own previous one, and it
  // would call itself without end.
  if (previous != recordAndWriteBeforeTerminate) previousTerminate = previous;
}

// The AppLog members below hand every call to the one shared journal.
void AppLog::record(AppErrorCode code, const QString& error, const std::optional<QString>& stack) {
  journal().record(code, error, stack);
}

void AppLog::record(AppErrorCode code, const std::exception& error,
                    const std::optional<QString>& stack) {
  journal().record(code, error, stack);
}

void AppLog::record(AppErrorCode code, std::exception_ptr error,
                    const std::optional<QString>& stack) {
  journal().record(code, error, stack);
}

QCoro::Task<> AppLog::flush() {
  return journal().flush();
}

QString AppLog::dump() {
  return journal().dump();
}

QCoro::Task<QString> AppLog::readable() {
  return journal().readable();
}

}  // namespace zorvathan
