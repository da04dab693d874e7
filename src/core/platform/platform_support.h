#pragma once

#include <QCoro/QCoroTask>

namespace zorvathan {

// The desktop always uses the wide arrangement of the screens.
inline bool useWideLayout() {
  return true;
}

// Width limit of dialogs in logical pixels (the limit of the wide layout).
inline double dialogMaxWidthFor() {
  return 465.0;
}

// Whether the native engine starts right after the preferences are loaded.
QCoro::Task<bool> shouldInitializeNativeEngineOnStartup();

}  // namespace zorvathan
