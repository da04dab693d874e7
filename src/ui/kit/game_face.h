#pragma once

#include <QColor>
#include <QList>
#include <QRectF>
#include <QWidget>

#include "ui/kit/style_helpers.h"

class QPainter;
class QVBoxLayout;

namespace zorvathan {

// The kit's raised material: an outlined rounded tile whose darker rim shows as a lip below the
// face, with a faint gradient and an optional highlight line.
struct GameFaceStyle {
  QColor faceColor;
  QColor outlineColor;
  double radius = 12.0;
  double depth = 3.0;
  double pressOffset = 0.0;
  double borderWidth = 2.2;
  QList<BoxShadow> shadows;
  bool highlight = true;

  friend bool operator==(const GameFaceStyle&, const GameFaceStyle&) = default;
};

// Paints the face into `outer` (without its shadows, which reach outside) and gives the
// rectangle of the face itself, where the content goes.
QRectF paintGameFace(QPainter& painter, const QRectF& outer, const GameFaceStyle& style);
// The inner corner radius: the outer one less the border, never negative.
double gameFaceInnerRadius(const GameFaceStyle& style);
// Where the face lies inside `outer`.
QRectF gameFaceRect(const QRectF& outer, const GameFaceStyle& style);

// The sunken well that segmented controls sit in: darker at its top edge, with a thin light
// line below it. The transparent border of the panel border width keeps content at a panel's
// inset.
void paintGameWell(QPainter& painter, const QRectF& box, double radius, const QWidget* context);
BoxShadow gameWellShadow();

// A widget drawing a face with one child on it; the child follows the press offset.
class GameFace : public QWidget {
  Q_OBJECT

 public:
  explicit GameFace(const GameFaceStyle& style, QWidget* parent = nullptr);

  void setStyle(const GameFaceStyle& style);
  const GameFaceStyle& style() const { return _style; }
  void setChild(QWidget* child);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void applyStyle();

  GameFaceStyle _style;
  QVBoxLayout* _layout;
};

// A widget drawing a well of the given radius around one child.
class GameWell : public QWidget {
  Q_OBJECT

 public:
  explicit GameWell(double radius, QWidget* parent = nullptr);
  void setChild(QWidget* child);

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  double _radius;
  QVBoxLayout* _layout;
};

}  // namespace zorvathan
