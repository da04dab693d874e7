#include "core/platform/atomic_file.h"

#include <QSaveFile>

namespace zorvathan {

void writeFileAtomically(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    throw AtomicFileError("cannot open " + file.errorString().toStdString());
  }
  if (file.write(bytes) != bytes.size() || !file.flush()) {
    const std::string reason = file.errorString().toStdString();
    // The temporary file is dropped; the old file stays in place.
    file.cancelWriting();
    throw AtomicFileError("cannot write: " + reason);
  }
  if (!file.commit()) throw AtomicFileError("cannot commit: " + file.errorString().toStdString());
}

}  // namespace zorvathan
