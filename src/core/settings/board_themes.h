#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "core/settings/argb_color.h"

namespace zorvathan {

struct BoardTheme {
  QString name;
  ArgbColor lightSquare;
  ArgbColor darkSquare;
  std::optional<QString> imagePath;  // texture, relative to the images folder
  ArgbColor moveHint;
  ArgbColor check;
  ArgbColor latestMove;
  ArgbColor frame;
  ArgbColor frameShade;

  // Throws std::logic_error for a theme without a texture; ask only when imagePath is set.
  QString boardImagePath() const;
  QString boardAssetPath() const;

  friend bool operator==(const BoardTheme&, const BoardTheme&) = default;
};

// Position 0 ("Mahogany") is the fallback for unknown names.
const std::vector<BoardTheme>& boardThemes();

}  // namespace zorvathan
