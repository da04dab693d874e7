#pragma once

#include <QColor>
#include <QImage>
#include <QMarginsF>
#include <QPixmap>
#include <QSizeF>
#include <QWidget>
#include <array>
#include <utility>

#include "core/settings/app_themes.h"

class QPainter;

namespace zorvathan {

// The tinted paper texture behind screens and inside dialog panels: every texel's red channel
// picks a colour on the line from the theme's dark tone to its light tone.
class BackgroundPattern : public QWidget {
  Q_OBJECT

 public:
  explicit BackgroundPattern(QWidget* parent = nullptr);

  // Base colour of dialog panels: 36% of the way from the dark tone to the light tone.
  static QColor dialogColor(const AppTheme& theme);
  // The texture recoloured with the tone ramp (null when the texture is missing).
  static QImage dialogImage(const AppTheme& theme);
  // Starts recolouring the texture for the theme off the UI thread, so that the first screen
  // drawn in it does not wait for the decoding; dialogImage takes the result.
  static void prepare(const AppTheme& theme);
  // Fills `box` with the base colour and the texture scaled to cover it, anchored top centre.
  static void paint(QPainter& painter, const QRectF& box, const AppTheme& theme);

  // (dark tone, light tone) from the darkest and lightest colours of the theme's gradient.
  static std::pair<QColor, QColor> tones(const AppTheme& theme);
  // The 4 x 5 colour matrix (rows red, green, blue, alpha; the fifth column adds on 0..255).
  static std::array<double, 20> ramp(const QColor& dark, const QColor& light);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The frieze of ornaments along the bottom edge of a screen.
class EdgeOrnaments : public QWidget {
  Q_OBJECT

 public:
  explicit EdgeOrnaments(QWidget* parent = nullptr);

  static double marginFor(QSizeF size);
  static double heightFor(QSizeF size);
  // How far the frieze reaches up from the bottom edge.
  static double reachFor(QSizeF size, const QMarginsF& insets);
  static void paint(QPainter& painter, QSizeF size, const AppTheme& theme);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The backdrop of nearly every screen: paper, notation tunnel, three soft glows of the accent
// and, when asked, the frieze. It takes no input and fills its parent.
class BackgroundGlows : public QWidget {
  Q_OBJECT

 public:
  explicit BackgroundGlows(bool showEdgeOrnaments = false, QWidget* parent = nullptr);

  void setShowEdgeOrnaments(bool show);
  bool showEdgeOrnaments() const { return _showEdgeOrnaments; }

  struct Orb {
    QRectF box;
    QColor color;
    friend bool operator==(const Orb&, const Orb&) = default;
  };
  // The three glows for an area (unbounded sides count as 400 wide and 800 high).
  static std::array<Orb, 3> orbsFor(QSizeF size, const QColor& accent);
  static void paintOrb(QPainter& painter, const Orb& orb);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool _showEdgeOrnaments;
  // The backdrop only changes with the size, the theme and the frieze: drawn once, then reused
  // while the content above it repaints.
  QPixmap _cache;
  QString _cacheKey;
};

}  // namespace zorvathan
