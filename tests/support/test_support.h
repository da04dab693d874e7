#pragma once

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QString>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <ostream>

#include "support/test_application.h"

namespace zorvathan::testing {

// Runs the event loop until the condition holds or the limit passes; true when it holds. The
// default limit is generous: it returns as soon as the condition holds, and a machine busy with
// a parallel build stalls a test for seconds.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds limit = std::chrono::seconds(15));
// Runs the event loop for a while, for checks that something does NOT happen.
void runEventsFor(std::chrono::milliseconds duration);

QByteArray readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);

// While it lives, writes that would grow a file past `bytes` fail with EFBIG, as writes on a
// full disk fail; the signal such a write raises is ignored meanwhile.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(long long bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  long long _previousSoft;
  void (*_previousHandler)(int);
};

// Waits for a task and rethrows its failure. QCoro::waitFor alone never returns when the task
// throws, so the failure is caught inside a wrapper coroutine first.
inline void awaitTask(QCoro::Task<> task) {
  std::exception_ptr error;
  QCoro::waitFor([](QCoro::Task<> t, std::exception_ptr& e) -> QCoro::Task<> {
    try {
      co_await std::move(t);
    } catch (...) {
      e = std::current_exception();
    }
  }(std::move(task), error));
  if (error) std::rethrow_exception(error);
}

template <typename T>
T awaitTask(QCoro::Task<T> task) {
  std::exception_ptr error;
  std::optional<T> result;
  QCoro::waitFor([](QCoro::Task<T> t, std::exception_ptr& e, std::optional<T>& r) -> QCoro::Task<> {
    try {
      r = co_await std::move(t);
    } catch (...) {
      e = std::current_exception();
    }
  }(std::move(task), error, result));
  if (error) std::rethrow_exception(error);
  return std::move(*result);
}

}  // namespace zorvathan::testing

inline void PrintTo(const QString& text, std::ostream* out) {
  *out << '"' << text.toStdString() << '"';
}
