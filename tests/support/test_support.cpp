/*
 * Helpers shared by the tests: waiting on the event loop, reading and writing whole files, and
 * FileSizeLimit, which lowers the process's soft file-size limit while it lives.
 */
#include "support/test_support.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <stdexcept>

#include <sys/resource.h>

namespace zorvathan::testing {

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  QDeadlineTimer deadline(limit);
  while (!condition()) {
    // The condition is checked before the deadline, so a condition that already holds returns true
    // even with a zero limit.
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

void runEventsFor(std::chrono::milliseconds duration) {
  QDeadlineTimer deadline(duration);
  while (!deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
}

QByteArray readFile(const QString& path) {
  QFile file(path);
  // A file that cannot be opened reads as empty, the same as an empty file.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

FileSizeLimit::FileSizeLimit(long long bytes) {
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  _previousSoft = static_cast<long long>(limit.rlim_cur);
  // Ignoring SIGXFSZ turns a write past the limit into an EFBIG failure instead of ending the
  // process.
  _previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  // Only the soft limit changes; the hard limit is kept, and the destructor puts back the soft
  // value read here.
  setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = static_cast<rlim_t>(_previousSoft);
  setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, _previousHandler);
}

void writeFile(const QString& path, const QByteArray& bytes) {
  // Missing parent folders are made first, so a path in a new folder can be written.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    throw std::runtime_error("cannot write " + path.toStdString());
  }
  file.write(bytes);
}

}  // namespace zorvathan::testing
