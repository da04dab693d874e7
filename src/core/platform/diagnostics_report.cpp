/*
 * Builds the error-report snapshot. collect awaits the readable journal and hands it, with the app
 * version, to make, which adds fixed engine and platform strings. header and text then format the
 * report for display.
 */
#include "core/platform/diagnostics_report.h"

#include "core/platform/app_build_versions.h"
#include "core/platform/app_log.h"

namespace zorvathan {

QCoro::Task<DiagnosticsReport> DiagnosticsReport::collect(QString locale) {
  const QString journal = co_await AppLog::readable();
  co_return make(AppBuildVersions::appVersion(), locale, journal);
}

DiagnosticsReport DiagnosticsReport::make(const QString& appVersion, const QString& locale,
                                          const QString& journal) {
  // A journal of only whitespace, for example "\n  ", becomes emptyJournal.
  return DiagnosticsReport{appVersion, QStringLiteral("1.3.2"), QStringLiteral("linux"), locale,
                           journal.trimmed().isEmpty() ? emptyJournal : journal};
}

QString DiagnosticsReport::header() const {
  return QStringLiteral("Zorvathan %1, engine %2\nplatform %3, language %4")
      .arg(appVersion, engineVersion, platform, locale);
}

QString DiagnosticsReport::text() const {
  return header() + QStringLiteral("\n\n") + journal;
}

}  // namespace zorvathan
