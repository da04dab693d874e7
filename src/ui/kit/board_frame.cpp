/*
 * Draws a board's surroundings. BoardFrameRelief paints a translucent bevel gradient and a thin
 * rim on the frame band of a square widget whose fixed size is the side rounded up. BoardTileImage
 * draws the one-eighth by one-eighth cell of a board picture that belongs to its square, stretched
 * over its own rectangle. Board pictures are loaded once per path into a static cache that every
 * tile reads from.
 */
#include "ui/kit/board_frame.h"

#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace zorvathan {

namespace {

constexpr double kOuterRadius = 8.0;

// Loads each path once and keeps the result, null included, for the rest of the run.
const QImage& boardImage(const QString& path) {
  static QHash<QString, QImage> images;
  auto it = images.find(path);
  if (it == images.end()) it = images.insert(path, QImage(path));
  return *it;
}

}  // namespace

BoardFrameRelief::BoardFrameRelief(double side, double frameWidth, QWidget* parent)
    : QWidget(parent), _side(side), _frameWidth(frameWidth) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Rounding up makes a fractional side fit; 300.4 gives a 301 x 301 widget.
  const int s = int(std::ceil(side));
  setFixedSize(s, s);
}

void BoardFrameRelief::setGeometryFor(double side, double frameWidth) {
  if (side == _side && frameWidth == _frameWidth) return;
  _side = side;
  _frameWidth = frameWidth;
  const int s = int(std::ceil(side));
  setFixedSize(s, s);
  update();
}

double BoardFrameRelief::rimWidth(double frameWidth) {
  return std::max(1.0, frameWidth / 8.0);
}

// The odd-even rule makes the band the rounded outer square minus the inner square, so only the
// ring gets light and shade, and the clip keeps the rim stroke inside the ring.
void BoardFrameRelief::paint(QPainter& painter, double side, double frameWidth) {
  const QRectF box(0, 0, side, side);
  QPainterPath band;
  band.setFillRule(Qt::OddEvenFill);
  band.addRoundedRect(box, kOuterRadius, kOuterRadius);
  band.addRect(box.adjusted(frameWidth, frameWidth, -frameWidth, -frameWidth));

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setClipPath(band);
  QLinearGradient light(box.topLeft(), box.bottomRight());
  light.setColorAt(0.0, QColor::fromRgba(0x40FFFFFF));
  light.setColorAt(0.5, QColor::fromRgba(0x00FFFFFF));
  light.setColorAt(1.0, QColor::fromRgba(0x33000000));
  painter.fillPath(band, light);

  const double w = rimWidth(frameWidth);
  QLinearGradient rim(box.topLeft(), box.bottomRight());
  rim.setColorAt(0.0, QColor::fromRgba(0x73FFFFFF));
  rim.setColorAt(0.5, QColor::fromRgba(0x00FFFFFF));
  rim.setColorAt(1.0, QColor::fromRgba(0x4D000000));
  painter.setPen(QPen(QBrush(rim), w));
  painter.setBrush(Qt::NoBrush);
  // The rim is inset by half its width so the whole stroke stays inside the box. Example:
  // frameWidth 24 gives w = 3, an inset of 1.5 and a radius of 6.5.
  const double radius = std::max(0.0, kOuterRadius - w / 2);
  painter.drawRoundedRect(box.adjusted(w / 2, w / 2, -w / 2, -w / 2), radius, radius);
  painter.restore();
}

void BoardFrameRelief::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint(painter, _side, _frameWidth);
}

BoardTileImage::BoardTileImage(const BoardTheme& boardTheme, int squareIndex, QWidget* parent)
    : QWidget(parent),
      _image(boardImage(QStringLiteral(":/") + boardTheme.boardAssetPath())),
      _squareIndex(squareIndex) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Example: square 10 is column 2, row 1, so a 800 x 800 picture gives (200, 100, 100, 100).
QRectF BoardTileImage::sourceRect(QSizeF imageSize, int squareIndex) {
  const int col = squareIndex % 8;
  const int row = squareIndex / 8;
  const double w = imageSize.width() / 8.0;
  const double h = imageSize.height() / 8.0;
  return {col * w, row * h, w, h};
}

void BoardTileImage::paintEvent(QPaintEvent*) {
  // Without a picture the tile paints nothing and stays transparent.
  if (_image.isNull()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRectF(rect()), _image, sourceRect(QSizeF(_image.size()), _squareIndex));
}

}  // namespace zorvathan
