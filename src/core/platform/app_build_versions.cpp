/*
 * Returns the build's version text, created once and then reused.
 */
#include "core/platform/app_build_versions.h"

namespace zorvathan {

QString AppBuildVersions::appVersion() {
  static const QString version = QStringLiteral(ZORVATHAN_VERSION);
  return version;
}

}  // namespace zorvathan
