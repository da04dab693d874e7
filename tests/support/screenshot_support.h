#pragma once

#include <QString>

namespace zorvathan::testing {

// Where screenshot tests write: ZORVATHAN_SCREENSHOT_DIR, or a temporary folder that lives as
// long as the test binary.
QString screenshotsDir();
// The index of the first light application theme.
int firstLightTheme();

}  // namespace zorvathan::testing
