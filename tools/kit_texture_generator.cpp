// Paints the kit's decorative textures: the paper behind screens and dialog panels
// (dialog_backdrop.jpg, grey: the game reads only its red channel and tints it with the
// theme) and the four pieces of the frieze along the bottom edge of a screen (border_left,
// border_centre, border_right and border_line, PNG with alpha). The frieze pieces are drawn
// on a grid of 230 units high (left 429, centre 365, right 430 units wide) at two pixels per
// unit; the line is stretched by the game, so it holds only horizontal rules.
//
// Usage: kit_texture_generator <out-dir>

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <vector>

namespace zorvathan {
namespace {

constexpr double kScale = 2.0;  // pixels per frieze unit
constexpr double kHeight = 230.0;
// The band every piece shares, so that the pieces and the line meet without a seam.
constexpr double kBandTop = 176.0;
constexpr double kBandBottom = 206.0;

const QColor kGold(0xD2B472);
const QColor kGoldDeep(0x8E6E34);
const QColor kEdge(0x3A2A12);

std::uint32_t hash(std::int32_t x, std::int32_t y, std::uint32_t seed) {
  std::uint32_t h = seed * 0x9E3779B9u;
  h ^= static_cast<std::uint32_t>(x) * 0x85EBCA6Bu;
  h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

double unit(std::int32_t x, std::int32_t y, std::uint32_t seed) {
  return (hash(x, y, seed) & 0xFFFFFF) / double(0xFFFFFF);
}

// Smooth value noise on a lattice of `cell` pixels, wrapping every `period` cells.
double valueNoise(double x, double y, double cell, int period, std::uint32_t seed) {
  const double fx = x / cell;
  const double fy = y / cell;
  const int x0 = int(std::floor(fx));
  const int y0 = int(std::floor(fy));
  const double tx = fx - x0;
  const double ty = fy - y0;
  auto at = [&](int i, int j) {
    return unit(((i % period) + period) % period, ((j % period) + period) % period, seed);
  };
  auto smooth = [](double t) { return t * t * (3 - 2 * t); };
  const double a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * smooth(tx);
  const double b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * smooth(tx);
  return a + (b - a) * smooth(ty);
}

// Paper: soft mottling, a few long fibres and a fine grain. Centred on the value 92, where the
// game's base colour lies (36% of the way from the dark tone to the light one), so the texture
// tints around that colour instead of shifting it.
QImage paper(int size) {
  std::vector<double> value(std::size_t(size) * size, 0.0);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      double v = 0;
      double amplitude = 1;
      double total = 0;
      for (int octave = 0; octave < 5; ++octave) {
        const double cell = size / double(4 << octave);
        v += amplitude * valueNoise(x, y, cell, 4 << octave, 7 + octave);
        total += amplitude;
        amplitude *= 0.55;
      }
      value[std::size_t(y) * size + x] = (v / total - 0.5) * 46 + (unit(x, y, 99) - 0.5) * 10;
    }
  }
  // Fibres: short curved strokes, lighter or darker than the pulp.
  for (int f = 0; f < 2600; ++f) {
    double x = unit(f, 0, 3) * size;
    double y = unit(f, 1, 3) * size;
    double angle = unit(f, 2, 3) * 2 * std::numbers::pi;
    const double length = 12 + unit(f, 3, 3) * 50;
    const double shade = (unit(f, 4, 3) < 0.6 ? 1 : -1) * (3 + unit(f, 5, 3) * 6);
    for (double t = 0; t < length; t += 0.5) {
      angle += (unit(f, int(t * 2), 5) - 0.5) * 0.12;
      x += std::cos(angle) * 0.5;
      y += std::sin(angle) * 0.5;
      const int px = ((int(x) % size) + size) % size;
      const int py = ((int(y) % size) + size) % size;
      value[std::size_t(py) * size + px] += shade * std::sin(std::numbers::pi * t / length);
    }
  }
  QImage image(size, size, QImage::Format_RGB32);
  for (int y = 0; y < size; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < size; ++x) {
      const int v = std::clamp(int(std::lround(92 + value[std::size_t(y) * size + x])), 0, 255);
      line[x] = qRgb(v, v, v);
    }
  }
  return image;
}

QImage canvas(double widthUnits) {
  QImage image(int(std::lround(widthUnits * kScale)), int(kHeight * kScale),
               QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

void prepare(QPainter& painter) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(kScale, kScale);
}

QBrush gilt(double top, double bottom) {
  QLinearGradient gradient(0, top, 0, bottom);
  gradient.setColorAt(0.0, kGold.lighter(118));
  gradient.setColorAt(0.5, kGold);
  gradient.setColorAt(1.0, kGoldDeep);
  return gradient;
}

// The band: two gilt rules with a dark groove between them.
void band(QPainter& painter, double from, double to) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(gilt(kBandTop, kBandTop + 6));
  painter.drawRect(QRectF(from, kBandTop, to - from, 6));
  painter.setBrush(gilt(kBandBottom - 6, kBandBottom));
  painter.drawRect(QRectF(from, kBandBottom - 6, to - from, 6));
  painter.setBrush(QColor(kEdge.red(), kEdge.green(), kEdge.blue(), 110));
  painter.drawRect(QRectF(from, kBandTop + 6, to - from, 1.2));
  painter.drawRect(QRectF(from, kBandBottom - 7.2, to - from, 1.2));
  painter.setBrush(QColor(kGold.red(), kGold.green(), kGold.blue(), 120));
  painter.drawRect(QRectF(from, kBandTop + 13.4, to - from, 3.2));
}

void gild(QPainter& painter, const QPainterPath& path) {
  const QRectF box = path.boundingRect();
  painter.setPen(QPen(QColor(kEdge.red(), kEdge.green(), kEdge.blue(), 150), 1.4, Qt::SolidLine,
                      Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(gilt(box.top(), box.bottom()));
  painter.drawPath(path);
}

// A leaf from `base` along `angle` (radians, 0 = right, negative = up), `length` long.
QPainterPath leaf(QPointF base, double angle, double length, double width) {
  QPainterPath path(QPointF(0, 0));
  path.cubicTo(length * 0.3, -width, length * 0.75, -width * 0.8, length, 0);
  path.cubicTo(length * 0.7, width * 0.55, length * 0.3, width * 0.7, 0, 0);
  QTransform transform;
  transform.translate(base.x(), base.y());
  transform.rotateRadians(angle);
  return transform.map(path);
}

// A volute: a spiral ribbon winding inwards, its outer end at the band.
QPainterPath volute(QPointF centre, double radius, double turns, bool clockwise) {
  QPainterPath outer;
  QPainterPath inner;
  const int steps = 160;
  const double sign = clockwise ? 1 : -1;
  for (int i = 0; i <= steps; ++i) {
    const double t = double(i) / steps;
    const double angle = std::numbers::pi / 2 + sign * t * turns * 2 * std::numbers::pi;
    const double r = radius * (1 - 0.82 * t);
    const double thickness = 2 + 7 * (1 - t);
    const QPointF direction(std::cos(angle), std::sin(angle));
    const QPointF a = centre + direction * r;
    const QPointF b = centre + direction * std::max(0.0, r - thickness);
    if (i == 0) {
      outer.moveTo(a);
      inner.moveTo(b);
    } else {
      outer.lineTo(a);
      inner.lineTo(b);
    }
  }
  QPainterPath ribbon = outer;
  ribbon.connectPath(inner.toReversed());
  ribbon.closeSubpath();
  return ribbon;
}

// The end piece: a volute standing on the band's outer end, and a run of leaves that thins out
// towards the line. Drawn for the left end; the right piece is its mirror image.
void endPiece(QPainter& painter, double width) {
  band(painter, 20, width);
  // End cap: a rounded block closing the band.
  QPainterPath cap;
  cap.addRoundedRect(QRectF(6, kBandTop - 6, 26, kBandBottom - kBandTop + 12), 6, 6);
  gild(painter, cap);
  // Volute rising from the cap.
  gild(painter, volute(QPointF(58, 112), 58, 1.55, false));
  QPainterPath knob;
  knob.addEllipse(QPointF(58, 112), 8, 8);
  gild(painter, knob);
  // Leaves along the band, getting smaller and lower towards the inner end.
  const int count = 9;
  for (int i = 0; i < count; ++i) {
    const double t = double(i) / (count - 1);
    const double x = 108 + t * (width - 150);
    const double length = 62 - 40 * t;
    gild(painter, leaf(QPointF(x, kBandTop), -0.55 - 0.25 * (1 - t), length, 11 - 5 * t));
    gild(painter, leaf(QPointF(x + 10, kBandTop), -2.35 + 0.2 * t, length * 0.55, 8 - 3 * t));
  }
}

// The centre piece: a medallion with an eight-pointed star above the band, flanked by
// mirrored volutes and leaves.
void centrePiece(QPainter& painter, double width) {
  const double mid = width / 2;
  band(painter, 0, width);
  for (double side : {-1.0, 1.0}) {
    painter.save();
    painter.translate(mid, 0);
    painter.scale(side, 1);
    gild(painter, volute(QPointF(92, 132), 40, 1.35, true));
    // Kept clear of the piece's edges, where the line joins.
    for (int i = 0; i < 3; ++i) {
      const double x = 112 + i * 14;
      gild(painter, leaf(QPointF(x, kBandTop), -0.5 - 0.1 * i, 34 - 6 * i, 9));
    }
    painter.restore();
  }
  const QPointF centre(mid, 104);
  QPainterPath ring;
  ring.addEllipse(centre, 62, 62);
  ring.addEllipse(centre, 50, 50);
  gild(painter, ring);
  QPainterPath disc;
  disc.addEllipse(centre, 46, 46);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(kGoldDeep.red(), kGoldDeep.green(), kGoldDeep.blue(), 90));
  painter.drawPath(disc);
  QPainterPath star;
  for (int i = 0; i < 16; ++i) {
    const double angle = -std::numbers::pi / 2 + i * std::numbers::pi / 8;
    const double r = i % 2 == 0 ? 40 : 17;
    const QPointF p = centre + QPointF(std::cos(angle), std::sin(angle)) * r;
    if (i == 0)
      star.moveTo(p);
    else
      star.lineTo(p);
  }
  star.closeSubpath();
  gild(painter, star);
  QPainterPath boss;
  boss.addEllipse(centre, 7, 7);
  gild(painter, boss);
  // Foot joining the medallion to the band.
  QPainterPath foot;
  foot.moveTo(mid - 26, kBandTop);
  foot.cubicTo(mid - 16, kBandTop - 8, mid - 12, 166, mid - 10, 160);
  foot.lineTo(mid + 10, 160);
  foot.cubicTo(mid + 12, 166, mid + 16, kBandTop - 8, mid + 26, kBandTop);
  foot.closeSubpath();
  gild(painter, foot);
}

bool save(const QImage& image, const QString& path) {
  if (image.save(path)) return true;
  std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  return false;
}

int run(const QString& outDir) {
  QDir().mkpath(outDir);
  bool ok = save(paper(768), outDir + "/dialog_backdrop.jpg");

  QImage left = canvas(429);
  {
    QPainter painter(&left);
    prepare(painter);
    endPiece(painter, 429);
  }
  QImage right = canvas(430);
  {
    QPainter painter(&right);
    prepare(painter);
    painter.translate(430, 0);
    painter.scale(-1, 1);
    endPiece(painter, 430);
  }
  QImage centre = canvas(365);
  {
    QPainter painter(&centre);
    prepare(painter);
    centrePiece(painter, 365);
  }
  QImage line = canvas(32);
  {
    QPainter painter(&line);
    prepare(painter);
    band(painter, 0, 32);
  }
  ok = save(left, outDir + "/border_left.png") && ok;
  ok = save(centre, outDir + "/border_centre.png") && ok;
  ok = save(right, outDir + "/border_right.png") && ok;
  ok = save(line, outDir + "/border_line.png") && ok;
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace zorvathan

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <out-dir>\n", argv[0]);
    return 2;
  }
  return zorvathan::run(QString::fromLocal8Bit(argv[1]));
}
