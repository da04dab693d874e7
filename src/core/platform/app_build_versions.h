#pragma once

#include <QString>

namespace zorvathan {

// The application's version text. It is compiled in from the build's project version, so
// reading it never touches the platform.
class AppBuildVersions {
 public:
  static QString appVersion();
};

}  // namespace zorvathan
