#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

namespace zorvathan {

class AtomicFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Replaces the file at `path` with `bytes` in one step, or leaves it as it was and throws
// AtomicFileError. Every write and the final flush are checked before the commit: on a full
// disk QSaveFile::commit() alone can still put a short or empty file in place of the old one.
void writeFileAtomically(const QString& path, const QByteArray& bytes);

}  // namespace zorvathan
