#pragma once

#include <QColor>
#include <QMarginsF>
#include <QSizeF>
#include <QWidget>

#include "core/settings/app_themes.h"

class QPainter;

namespace zorvathan {

// A chess score written glyph by glyph along a logarithmic spiral that winds clockwise and
// inward from the top, each glyph smaller and fainter, fitted between the top of the area and
// the space the bottom frieze takes (kept clear whether or not the frieze is shown).
class NotationTunnel : public QWidget {
  Q_OBJECT

 public:
  explicit NotationTunnel(QWidget* parent = nullptr);

  static const QString& score();  // 206 characters, three blanks at the end
  static QColor colorFor(const AppTheme& theme);
  static double opacityFor(const AppTheme& theme);

  struct Spiral {
    double outerRadius = 0.0;  // 0 when nothing is drawn
    QPointF centre;
  };
  static Spiral spiralFor(QSizeF size, const QMarginsF& insets);
  // The opacity step (1..8) of a glyph at radius r of an outer radius R.
  static int opacityLevel(double r, double outerRadius);

  // Draws the tunnel; gives the number of glyph slots walked (blanks included).
  static int paint(QPainter& painter, QSizeF size, const QMarginsF& insets, const AppTheme& theme);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace zorvathan
