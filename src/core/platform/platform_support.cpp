/*
 * The desktop build always asks for the native engine at startup.
 */
#include "core/platform/platform_support.h"

namespace zorvathan {

QCoro::Task<bool> shouldInitializeNativeEngineOnStartup() {
  co_return true;
}

}  // namespace zorvathan
