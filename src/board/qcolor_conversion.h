#pragma once

#include <QColor>

#include "core/settings/argb_color.h"

namespace zorvathan {

// The core keeps colours as ARGB words; painting wants QColor.
inline QColor toQColor(ArgbColor color) {
  return QColor::fromRgba(color.argb);
}
inline ArgbColor toArgb(const QColor& color) {
  return ArgbColor{color.rgba()};
}

}  // namespace zorvathan
