// Paints the wooden boards of the textured board themes: a whole 8 x 8 board per theme,
// each square its own inlay of wood whose grain runs across the light squares and along
// the dark ones, in the theme's light and dark square colours. Writes WebP files.
//
// Usage: board_texture_generator <out-dir> [size]   (default size: 1024)

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace zorvathan {
namespace {

// How one kind of wood looks. Every amount is relative to the square's base colour.
struct Wood {
  double ringsPerSquare;  // growth rings crossing one square
  double warp;            // how far the rings wander, in squares
  double ringContrast;    // depth of the ring lines
  double ringSharpness;   // > 1 makes thin dark lines instead of soft waves
  double fibre;           // fine streaks along the grain
  double figure;          // broad light and dark bands (ribbon figure)
  double flecks;          // short light flecks across the grain (oak's rays)
  double streaks;         // dark irregular streaks (rosewood)
};

struct BoardTexture {
  const char* file;
  QColor light;
  QColor dark;
  Wood wood;
  std::uint32_t seed;
};

const std::vector<BoardTexture> kBoards = {
    {"mahogany.webp",
     QColor(0xE5C797),
     QColor(0x86442F),
     {7.0, 0.05, 0.10, 1.6, 0.07, 0.10, 0.0, 0.0},
     11},
    {"wood.webp",
     QColor(0xEFC288),
     QColor(0x613D27),
     {5.0, 0.09, 0.16, 2.6, 0.06, 0.04, 0.10, 0.0},
     23},
    {"rosewood.webp",
     QColor(0xD3B082),
     QColor(0x5A3222),
     {9.0, 0.12, 0.12, 3.0, 0.08, 0.05, 0.0, 0.22},
     37},
};

std::uint32_t hash(std::int32_t x, std::int32_t y, std::uint32_t seed) {
  std::uint32_t h = seed * 0x9E3779B9u ^ static_cast<std::uint32_t>(x) * 0x85EBCA6Bu ^
                    static_cast<std::uint32_t>(y) * 0xC2B2AE35u;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

// Smooth value noise in [-1, 1].
double noise(double x, double y, std::uint32_t seed) {
  const double fx = std::floor(x);
  const double fy = std::floor(y);
  const auto ix = static_cast<std::int32_t>(fx);
  const auto iy = static_cast<std::int32_t>(fy);
  auto corner = [&](int dx, int dy) {
    return hash(ix + dx, iy + dy, seed) / double(UINT32_MAX) * 2.0 - 1.0;
  };
  auto fade = [](double t) { return t * t * t * (t * (t * 6 - 15) + 10); };
  const double u = fade(x - fx);
  const double v = fade(y - fy);
  const double top = corner(0, 0) + (corner(1, 0) - corner(0, 0)) * u;
  const double bottom = corner(0, 1) + (corner(1, 1) - corner(0, 1)) * u;
  return top + (bottom - top) * v;
}

double fractalNoise(double x, double y, std::uint32_t seed, int octaves) {
  double sum = 0;
  double amplitude = 0.5;
  for (int i = 0; i < octaves; ++i) {
    sum += amplitude * noise(x, y, seed + static_cast<std::uint32_t>(i) * 101u);
    x *= 2.03;
    y *= 2.03;
    amplitude *= 0.5;
  }
  return sum;
}

// Brightness factor of the wood at (along, across), both in squares, around 1.
double grain(const Wood& wood, double along, double across, std::uint32_t seed) {
  // Growth rings: lines across the grain direction, bent by slow noise.
  const double bend = wood.warp * fractalNoise(along * 0.8, across * 0.8, seed, 3) +
                      0.015 * fractalNoise(along * 3.0, across * 2.0, seed + 3u, 2);
  // Rings lie closer in some years than in others.
  const double spacing = 0.35 * fractalNoise(0.0, across * 1.3, seed + 5u, 2);
  const double phase = (across + bend) * wood.ringsPerSquare + spacing;
  const double wave = 0.5 + 0.5 * std::cos(phase * 2.0 * M_PI);
  const double ring = std::pow(wave, wood.ringSharpness);  // 0..1, 1 on a ring line

  // Fibres: noise stretched far along the grain.
  const double fibre = fractalNoise(along * 1.5, across * 70.0, seed + 7u, 3);

  // Ribbon figure: wide bands along the grain that shimmer.
  const double figure = noise(along * 0.6, across * 3.0, seed + 13u);

  // Oak's rays: short bright flecks across the grain, only where the noise peaks.
  const double rayNoise = fractalNoise(along * 2.2, across * 16.0, seed + 19u, 2);
  const double fleck = std::max(0.0, rayNoise - 0.22) / 0.28;

  // Rosewood's streaks: dark, thin, irregular lines along the grain.
  const double streakNoise = std::abs(fractalNoise(along * 0.7, across * 9.0, seed + 29u, 4));
  const double streak = std::max(0.0, 0.12 - streakNoise) / 0.12;

  return 1.0 - wood.ringContrast * (ring - 0.3) + wood.fibre * fibre + wood.figure * figure +
         wood.flecks * fleck - wood.streaks * streak;
}

QRgb shade(const QColor& base, double factor) {
  // Darker wood also turns a little warmer, as real grain lines do.
  const double red = base.redF() * std::pow(factor, 0.9);
  const double green = base.greenF() * factor;
  const double blue = base.blueF() * std::pow(factor, 1.15);
  auto channel = [](double c) { return std::clamp(static_cast<int>(c * 255.0 + 0.5), 0, 255); };
  return qRgb(channel(red), channel(green), channel(blue));
}

QImage paintBoard(const BoardTexture& board, int size) {
  QImage image(size, size, QImage::Format_RGB32);
  const double square = size / 8.0;
  for (int y = 0; y < size; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    const int row = std::min(7, static_cast<int>(y / square));
    for (int x = 0; x < size; ++x) {
      const int column = std::min(7, static_cast<int>(x / square));
      const bool light = (row + column) % 2 == 0;
      const std::uint32_t seed = board.seed * 131u + static_cast<std::uint32_t>(row * 8 + column);
      // Each inlay is cut from a different place of the log.
      const double offsetAlong = hash(row, column, board.seed) % 1000 / 100.0;
      const double offsetAcross = hash(column, row, board.seed + 1u) % 1000 / 100.0;
      const double u = x / square;
      const double v = y / square;
      // Grain across the light squares, along the dark ones: they read apart even in grey.
      const double along = (light ? u : v) + offsetAlong;
      const double across = (light ? v : u) + offsetAcross;
      double factor = grain(board.wood, along, across, seed);

      // A faint bevel at the joints so that the squares stand apart as inlays.
      const double lu = u - column;
      const double lv = v - row;
      const double edge = std::min({lu, lv, 1.0 - lu, 1.0 - lv}) * square;  // in pixels
      if (edge < 2.0) factor *= 0.82 + 0.09 * edge;
      line[x] = shade(light ? board.light : board.dark, factor);
    }
  }
  return image;
}

}  // namespace
}  // namespace zorvathan

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 2) {
    std::fprintf(stderr, "usage: board_texture_generator <out-dir> [size]\n");
    return 2;
  }
  const int size = args.size() > 2 ? args[2].toInt() : 1024;
  QDir().mkpath(args[1]);
  for (const auto& board : zorvathan::kBoards) {
    const QString path = args[1] + "/" + board.file;
    const QImage image = zorvathan::paintBoard(board, size);
    if (!image.save(path, "WEBP", 90)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  return 0;
}
