/*
 * Gives screenshot tests an output folder, which is ZORVATHAN_SCREENSHOT_DIR when set and
 * otherwise a temporary folder made on first use, and finds the first light theme.
 */
#include "support/screenshot_support.h"

#include <QDir>
#include <QTemporaryDir>

#include "core/settings/app_themes.h"

namespace zorvathan::testing {

QString screenshotsDir() {
  static QTemporaryDir temporary;
  const QString chosen = qEnvironmentVariable("ZORVATHAN_SCREENSHOT_DIR");
  const QString dir = chosen.isEmpty() ? temporary.path() : chosen;
  QDir().mkpath(dir);
  return dir;
}

int firstLightTheme() {
  const std::vector<AppTheme>& themes = appThemes();
  for (std::size_t i = 0; i < themes.size(); ++i) {
    if (themes[i].isLight()) return int(i);
  }
  // Falls back to theme 0 when none is light.
  return 0;
}

}  // namespace zorvathan::testing
