// Renders every piece picture with Qt's own SVG renderer onto light and dark squares, at
// each requested size, into one PNG for a visual check. Exits non-zero when a picture is
// missing or Qt cannot parse it.
//
// Usage: piece_contact_sheet <assets-dir> <out.png> [size ...]   (default sizes: 48 256)

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QSvgRenderer>
#include <cstdio>
#include <vector>

namespace {

const QStringList kThemes = {"classic", "classic_gradient"};
const QStringList kSides = {"white", "black"};
const QStringList kTypes = {"pawn",  "rook",       "knight",     "bishop", "king",
                            "queen", "archbishop", "chancellor", "amazon"};
// Light and dark squares of a plain board and of the darkest textured board.
const std::vector<QColor> kSquares = {QColor(0xE5C797), QColor(0x86442F), QColor(0xEFC288),
                                      QColor(0x5A3222)};

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 3) {
    std::fprintf(stderr, "usage: piece_contact_sheet <assets-dir> <out.png> [size ...]\n");
    return 2;
  }
  std::vector<int> sizes;
  for (int i = 3; i < args.size(); ++i) sizes.push_back(args[i].toInt());
  if (sizes.empty()) sizes = {48, 256};

  // One band per size; in a band one row per theme, side and square colour.
  const int columns = static_cast<int>(kTypes.size());
  int width = 0;
  int height = 0;
  for (int size : sizes) {
    width = std::max(width, columns * size);
    height += static_cast<int>(kThemes.size() * kSides.size() * kSquares.size()) * size;
  }
  QImage sheet(width, height, QImage::Format_ARGB32_Premultiplied);
  sheet.fill(QColor(0x808080));
  QPainter painter(&sheet);

  int failures = 0;
  int y = 0;
  for (int size : sizes) {
    for (const QString& theme : kThemes) {
      for (const QString& side : kSides) {
        for (const QColor& square : kSquares) {
          for (int column = 0; column < columns; ++column) {
            const QString path =
                args[1] + "/images/pieces/" + theme + "/" + kTypes[column] + "_" + side + ".svg";
            const QRect cell(column * size, y, size, size);
            painter.fillRect(cell, square);
            QSvgRenderer renderer(path);
            if (!renderer.isValid()) {
              if (size == sizes.front() && square == kSquares.front()) {
                std::fprintf(stderr, "not a valid picture: %s\n", qPrintable(path));
                ++failures;
              }
              continue;
            }
            renderer.render(&painter, cell);
          }
          y += size;
        }
      }
    }
  }
  painter.end();
  if (!sheet.save(args[2])) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(args[2]));
    return 1;
  }
  return failures == 0 ? 0 : 1;
}
