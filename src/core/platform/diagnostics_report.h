#pragma once

#include <QCoro/QCoroTask>
#include <QString>

namespace zorvathan {

// What an error report holds: exactly what the user is shown before sending it.
struct DiagnosticsReport {
  QString appVersion;
  QString engineVersion;
  QString platform;
  QString locale;
  QString journal;

  static inline const QString emptyJournal = QStringLiteral("(no errors recorded)");

  // The readable error journal (already scrubbed of paths and addresses) and the versions.
  static QCoro::Task<DiagnosticsReport> collect(QString locale);
  // A report of a journal; a blank journal becomes the placeholder.
  static DiagnosticsReport make(const QString& appVersion, const QString& locale,
                                const QString& journal);

  // Two lines: versions, then platform and language.
  QString header() const;
  // The header, an empty line and the journal.
  QString text() const;

  friend bool operator==(const DiagnosticsReport&, const DiagnosticsReport&) = default;
};

}  // namespace zorvathan
