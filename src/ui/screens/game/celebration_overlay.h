#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QObject>
#include <QPainterPath>
#include <QPointF>
#include <QSizeF>
#include <QTimer>
#include <QWidget>
#include <random>
#include <vector>

namespace zorvathan {

class AppModel;

// The outline of one star-shaped particle of width and height `size`: five points, the first
// straight up.
QPainterPath buildStarConfettiPath(QSizeF size);

// A small particle effect: while playing it emits bursts of particles for its duration, which
// fly out in all directions, fall and slow down; it runs on until the last one has left.
class ConfettiController : public QObject {
  Q_OBJECT

 public:
  struct Settings {
    double emissionFrequency = 0.02;  // chance of a burst per frame
    int particlesPerEmission = 10;
    double minBlastForce = 5;
    double maxBlastForce = 20;
    double gravity = 0.2;
    double drag = 0.05;
    QSizeF minimumSize{20, 10};
    QSizeF maximumSize{30, 15};
  };
  struct Particle {
    QPointF position;
    QPointF velocity;
    QSizeF size;
    QColor color;
    double angle = 0.0;
    double spin = 0.0;
  };

  explicit ConfettiController(int durationMs, QObject* parent = nullptr);

  void setSettings(const Settings& settings) { _settings = settings; }
  void setColors(std::vector<QColor> colors) { _colors = std::move(colors); }
  // Where bursts start and the area the particles live in.
  void setArea(QSizeF area) { _area = area; }

  void play();
  void stop();
  void dispose();
  bool isPlaying() const { return _playing; }
  bool isEmitting() const;
  int durationMs() const { return _durationMs; }
  const std::vector<Particle>& particles() const { return _particles; }
  // One frame of motion; the frame timer calls it.
  void step();

 signals:
  void frame();
  void stateChanged();

 private:
  void _burst();

  int _durationMs;
  Settings _settings;
  std::vector<QColor> _colors{Qt::white};
  QSizeF _area{400, 400};
  bool _playing = false;
  bool _disposed = false;
  QElapsedTimer _clock;
  QTimer _frameTimer;
  std::vector<Particle> _particles;
  std::mt19937 _random{std::random_device{}()};
};

// The layer over the whole game screen that shows the celebration of a won game; every tap
// goes through it.
class ChessViewCelebrationOverlay : public QWidget {
  Q_OBJECT

 public:
  ChessViewCelebrationOverlay(ConfettiController& controller, AppModel& model,
                              QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _applyColors();

  ConfettiController& _controller;
  AppModel& _model;
};

}  // namespace zorvathan
