#pragma once

#include <QColor>
#include <QPolygonF>
#include <QStaticText>
#include <QString>
#include <map>
#include <optional>
#include <utility>

#include "board/qcolor_conversion.h"
#include "core/settings/argb_color.h"
#include "core/settings/board_themes.h"
#include "rules/move.h"

class QPainter;

namespace zorvathan {

// Colour arithmetic of the board's marks: each mark is moved away from the board's own hue so
// that it stands out on every board theme.
double hueDistance(double a, double b);
// Saturation-weighted circular mean of the two square colours' hues.
double averageBoardHue(ArgbColor light, ArgbColor dark);
ArgbColor buildContrastingOverlayBase(ArgbColor colour, double boardHue, double minDistance,
                                      double minSaturation, double hueShift, double lightnessBias);
ArgbColor buildContrastingCheckHint(ArgbColor colour, double boardHue);
// The overlay's opacity is set almost alone by the boost; the latest-move base is lightened.
ArgbColor resolvedOverlayColor(ArgbColor colour, double boost, ArgbColor latestMoveBase);

// The colours of one board theme's squares and marks, derived once per theme change.
struct BoardPaints {
  static constexpr ArgbColor kCheckSource{0xFFE53935};
  static constexpr ArgbColor kInvalidMove{0xFFC97070};
  static constexpr ArgbColor kOwnArrow{0xD92FA65A};
  static constexpr ArgbColor kOpponentArrowSource{0xD9D8383A};
  static constexpr ArgbColor kArrowOutline{0xE6FFFFFF};
  static constexpr ArgbColor kCountPlate{0xD9141414};
  static constexpr ArgbColor kCountGreen{0xFF5FE08A};
  static constexpr ArgbColor kCountRed{0xFFFF6B6B};

  QString themeName;
  ArgbColor lightSquarePaint;
  ArgbColor darkSquarePaint;
  ArgbColor moveHintBase;
  ArgbColor latestMoveBase;
  ArgbColor checkPaint;
  ArgbColor invalidMovePaint = kInvalidMove;
  ArgbColor moveHintPaint;
  ArgbColor latestMovePaint;
  ArgbColor selectedPaint;
  ArgbColor ownArrowPaint = kOwnArrow;
  ArgbColor opponentArrowPaint;
  bool arrowOutline = false;

  static BoardPaints forTheme(const BoardTheme& theme);

  bool operator==(const BoardPaints&) const = default;
};

// The hue of the own-move arrow colour, about 141.68 degrees.
double ownArrowHue();

// Drawing helpers in board coordinates: tile 0 (a8) at the top left, squares of side s.
QRectF tileRect(int tile, double s);
void fillTile(QPainter& canvas, int tile, double s, ArgbColor colour);
void drawSquares(QPainter& canvas, double s, const BoardPaints& paints);
void drawMoveHintDot(QPainter& canvas, int tile, double s, ArgbColor colour);
// Shaft 0.16 s wide, head 0.44 s wide; empty when the move stays on its square.
QPolygonF hintArrowPolygon(const Move& move, double s);
void drawHintArrow(QPainter& canvas, const Move& move, double s, bool opponents,
                   const BoardPaints& paints);
// Laid-out count texts by (count, colour), kept for one tile size.
class CountDigitCache {
 public:
  // Font size 0.24 s, weight 800; a new tile size lays every text out again.
  const QStaticText& digit(int count, ArgbColor colour, double s);
  void clear();
  std::size_t size() const { return _digits.size(); }
  std::optional<double> countDigitSize() const { return _size; }

 private:
  std::map<std::pair<int, std::uint32_t>, QStaticText> _digits;
  std::optional<double> _size;
};

// The plate along the top edge of a square, around the origin at the square's centre, with
// the defenders' count and the attackers' count (pulsing at pulseOpacity).
void drawExchangeCountPlate(QPainter& canvas, double s, int defenders, int attackers,
                            bool threatMode, double pulseOpacity, CountDigitCache& digits);
// Swings between 1.0 and 0.35 once a second, starting at 1.0.
double exchangePulseOpacity(double pulseTime);

}  // namespace zorvathan
