/*
 * Holds the fixed list of board themes, built on the first call to boardThemes and kept for the
 * life of the program, and turns a theme's texture name into a path. Only the first three boards
 * carry a texture; the rest leave imagePath empty and rely on their square colours.
 */
#include "core/settings/board_themes.h"

#include <stdexcept>

namespace zorvathan {

namespace {

// A null imagePath leaves the optional empty. The check colour is the same for every board. All
// other colours come from plain uint32 arguments, so their order must match the parameter list.
BoardTheme makeBoard(const char* name, std::uint32_t light, std::uint32_t dark,
                     const char* imagePath, std::uint32_t moveHint, std::uint32_t latestMove,
                     std::uint32_t frame, std::uint32_t frameShade) {
  BoardTheme t;
  t.name = QString::fromUtf8(name);
  t.lightSquare = ArgbColor{light};
  t.darkSquare = ArgbColor{dark};
  if (imagePath) t.imagePath = QString::fromUtf8(imagePath);
  t.moveHint = ArgbColor{moveHint};
  t.check = ArgbColor{0xFFE53935};
  t.latestMove = ArgbColor{latestMove};
  t.frame = ArgbColor{frame};
  t.frameShade = ArgbColor{frameShade};
  return t;
}

std::vector<BoardTheme> buildBoards() {
  // Position 0 is the fallback for unknown names. UserPreferences stores the name rather than the
  // index, so reordering changes indices but not saved choices.
  return {
      makeBoard("Mahogany", 0xFFE5C797, 0xFF86442F, "boards/mahogany.webp", 0xAA3F9F74, 0x779C78D6,
                0xFFE5C797, 0xFF5A544A),
      makeBoard("Wood", 0xFFEFC288, 0xFF613D27, "boards/wood.webp", 0xAA3F9F74, 0x779C78D6,
                0xFFEFC288, 0xFF5A544A),
      makeBoard("Rosewood", 0xFFD3B082, 0xFF5A3222, "boards/rosewood.webp", 0xAA3F9F74, 0x779C78D6,
                0xFFD3B082, 0xFF5A544A),
      makeBoard("Classic", 0xFFF3D7B6, 0xFFB87A48, nullptr, 0xAA3D8B5B, 0x7756B6E8, 0xFFB87A48,
                0xFF20120C),
      makeBoard("Ocean", 0xFFBEE3F2, 0xFF2B6F93, nullptr, 0xAA00A86B, 0x7775D3FF, 0xFF0E4663,
                0xFF07263B),
      makeBoard("Emerald", 0xFFD8E7D6, 0xFF3F6E52, nullptr, 0xAA1D9E75, 0x778FD9A8, 0xFF234534,
                0xFF0D2018),
      makeBoard("Walnut", 0xFFDBCDBB, 0xFFADA094, nullptr, 0xAA3F9F74, 0x779C78D6, 0xFF8E8677,
                0xFF5A544A),
      makeBoard("Slate", 0xFFD6DCE2, 0xFF6B7D8F, nullptr, 0xAA4BAA7A, 0x7783C2E8, 0xFF3E4C5C,
                0xFF202B35),
      makeBoard("Midnight", 0xFFC7D1E2, 0xFF3D4D74, nullptr, 0xAA3FD08F, 0x778AB8FF, 0xFF263354,
                0xFF151E33),
      makeBoard("Contrast", 0xFFE7ECEF, 0xFF56636C, nullptr, 0xCC62C99B, 0xAA97C5FF, 0xFF2A353D,
                0xFF182127),
      makeBoard("Coral", 0xFFF9F2F9, 0xFFDF6344, nullptr, 0xAAFBEB7C, 0x77FBEB7C, 0xFFC4573C,
                0xFFB44D35),
  };
}

}  // namespace

QString BoardTheme::boardImagePath() const {
  if (!imagePath) {
    throw std::logic_error(
        QStringLiteral("Board theme %1 does not use a board image.").arg(name).toStdString());
  }
  return *imagePath;
}

// Calls boardImagePath, so it throws the same way for boards without a texture. For "Wood" it
// gives "assets/images/boards/wood.webp".
QString BoardTheme::boardAssetPath() const {
  return QStringLiteral("assets/images/") + boardImagePath();
}

const std::vector<BoardTheme>& boardThemes() {
  static const std::vector<BoardTheme> themes = buildBoards();
  return themes;
}

}  // namespace zorvathan
