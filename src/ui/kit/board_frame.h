#pragma once

#include <QImage>
#include <QWidget>

#include "core/settings/board_themes.h"

class QPainter;

namespace zorvathan {

// The bevelled band around a board: light from the top left, shade at the bottom right, and a
// thin rim on the outer edge. Exactly side x side; takes no input.
class BoardFrameRelief : public QWidget {
  Q_OBJECT

 public:
  BoardFrameRelief(double side, double frameWidth, QWidget* parent = nullptr);

  void setGeometryFor(double side, double frameWidth);
  double side() const { return _side; }
  double frameWidth() const { return _frameWidth; }

  // Width of the rim line: an eighth of the frame, at least 1.
  static double rimWidth(double frameWidth);
  static void paint(QPainter& painter, double side, double frameWidth);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double _side;
  double _frameWidth;
};

// One square cut out of a board theme's picture: the picture stretched to eight times the tile
// and shifted so that the tile shows its own eighth by eighth. Only for themes with a picture
// (the theme's boardAssetPath() throws otherwise); fills the box its parent gives it.
class BoardTileImage : public QWidget {
  Q_OBJECT

 public:
  BoardTileImage(const BoardTheme& boardTheme, int squareIndex, QWidget* parent = nullptr);

  int squareIndex() const { return _squareIndex; }
  // The part of a picture of `imageSize` that tile `squareIndex` shows (0 = a8 at the top
  // left, 63 = h1).
  static QRectF sourceRect(QSizeF imageSize, int squareIndex);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage _image;
  int _squareIndex;
};

}  // namespace zorvathan
