/*
 * Runs and draws the celebration confetti. ConfettiController holds the particles: play starts the
 * clock and fires a first burst, then a 16 ms timer calls step. Each step may add bursts while the
 * duration lasts, moves every particle under drag and gravity, drops those that have fallen below
 * the area, and emits frame. The overlay repaints on each frame, draws every particle as a rotated
 * star in board-theme colours, and passes its size to the controller on resize. stop only ends
 * emission, while dispose ends everything and makes later play calls do nothing.
 */
#include "ui/screens/game/celebration_overlay.h"

#include <QPainter>
#include <cmath>
#include <numbers>

#include "core/game/app_model.h"
#include "ui/kit/style_helpers.h"

namespace zorvathan {

// The path has ten vertices, 36 degrees apart, that alternate between the outer radius (half the
// width) and an inner radius 2.5 times smaller. It starts at -90 degrees, so on screen the first
// point is straight up. For a particle 20 wide the radii are 10 and 4, around (w/2, h/2); the
// height only moves the centre.
QPainterPath buildStarConfettiPath(QSizeF size) {
  const double w = size.width();
  const double h = size.height();
  const double outer = w / 2.0;
  const double inner = outer / 2.5;
  QPainterPath path;
  for (int i = 0; i < 10; ++i) {
    const double angle = i * std::numbers::pi / 5.0 - std::numbers::pi / 2.0;
    const double distance = i % 2 == 0 ? outer : inner;
    const QPointF point(w / 2.0 + distance * std::cos(angle), h / 2.0 + distance * std::sin(angle));
    if (i == 0) {
      path.moveTo(point);
    } else {
      path.lineTo(point);
    }
  }
  path.closeSubpath();
  return path;
}

ConfettiController::ConfettiController(int durationMs, QObject* parent)
    : QObject(parent), _durationMs(durationMs) {
  // This gives about 60 frames a second. All motion values in Settings are per frame, so this
  // interval sets the real speed.
  _frameTimer.setInterval(16);
  connect(&_frameTimer, &QTimer::timeout, this, &ConfettiController::step);
}

void ConfettiController::play() {
  // Once disposed, the controller never starts again.
  if (_disposed) return;
  _playing = true;
  _clock.start();
  // The first burst comes at once instead of waiting for the per-frame chance in step.
  _burst();
  _frameTimer.start();
  emit stateChanged();
}

void ConfettiController::stop() {
  if (!_playing) return;
  // Emission ends; the particles in flight fall out of the picture.
  _playing = false;
  emit stateChanged();
}

void ConfettiController::dispose() {
  // Clears everything without emitting stateChanged.
  _disposed = true;
  _playing = false;
  _frameTimer.stop();
  _particles.clear();
}

bool ConfettiController::isEmitting() const {
  // Emission ends either on stop or once durationMs has passed since play. Before the first play
  // the clock is invalid, which keeps this false.
  return _playing && _clock.isValid() && _clock.elapsed() < _durationMs;
}

void ConfettiController::_burst() {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < _settings.particlesPerEmission; ++i) {
    Particle particle;
    // Every burst starts at the centre of the area last given to setArea.
    particle.position = QPointF(_area.width() / 2.0, _area.height() / 2.0);
    const double direction = unit(_random) * 2.0 * std::numbers::pi;
    const double force = _settings.minBlastForce +
                         unit(_random) * (_settings.maxBlastForce - _settings.minBlastForce);
    particle.velocity = QPointF(std::cos(direction), std::sin(direction)) * force;
    const double t = unit(_random);
    // One t is used for both dimensions, which keeps the aspect ratio. With the default sizes, t =
    // 0.5 gives 25 by 12.5.
    particle.size = QSizeF(_settings.minimumSize.width() +
                               t * (_settings.maximumSize.width() - _settings.minimumSize.width()),
                           _settings.minimumSize.height() + t * (_settings.maximumSize.height() -
                                                                 _settings.minimumSize.height()));
    // Picks one of _colors uniformly. The modulo keeps the index inside the list even if the
    // product reaches size().
    particle.color = _colors[std::size_t(unit(_random) * _colors.size()) % _colors.size()];
    particle.angle = unit(_random) * 360.0;
    // The spin lies between -6 and +6 degrees per frame.
    particle.spin = (unit(_random) - 0.5) * 12.0;
    _particles.push_back(particle);
  }
}

void ConfettiController::step() {
  if (isEmitting()) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // With the default frequency of 0.02, a burst comes about once every 50 frames, which is
    // roughly every 0.8 s.
    if (unit(_random) < _settings.emissionFrequency) _burst();
  }
  for (Particle& particle : _particles) {
    // Drag is applied before gravity. With drag 0.05, a velocity of 20 becomes 19, and then
    // gravity adds 0.2 downward.
    particle.velocity *= 1.0 - _settings.drag;
    particle.velocity.ry() += _settings.gravity;
    particle.position += particle.velocity;
    particle.angle += particle.spin;
  }
  std::erase_if(_particles, [&](const Particle& particle) {
    // A particle is dropped only once it is 40 px below the bottom, so each star has fully left
    // the picture. Particles that fly off the sides or the top stay until they fall that far.
    return particle.position.y() > _area.height() + 40;
  });
  // The timer stops only when emission is over and the last particle is gone. _playing is cleared
  // here too, so stateChanged also fires when the effect really ends, not only on stop.
  if (!isEmitting() && _particles.empty()) {
    _frameTimer.stop();
    if (_playing) {
      _playing = false;
      emit stateChanged();
    }
  }
  // This is emitted on the last step as well, so the overlay repaints with the emptied list.
  emit frame();
}

ChessViewCelebrationOverlay::ChessViewCelebrationOverlay(ConfettiController& controller,
                                                         AppModel& model, QWidget* parent)
    : QWidget(parent), _controller(controller), _model(model) {
  setObjectName(QStringLiteral("chess-celebration"));
  // Every tap reaches the game screen underneath.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
  connect(&controller, &ConfettiController::frame, this, qOverload<>(&QWidget::update));
  // A board-theme change recolours later bursts, while particles already in flight keep their
  // colour.
  connect(&model, &AppModel::changed, this, &ChessViewCelebrationOverlay::_applyColors);
  _applyColors();
}

void ChessViewCelebrationOverlay::_applyColors() {
  const BoardTheme& theme = _model.boardTheme();
  _controller.setColors({toQColor(theme.lightSquare), toQColor(theme.darkSquare),
                         toQColor(theme.moveHint), toQColor(theme.latestMove)});
}

void ChessViewCelebrationOverlay::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Keeps bursts centred and the fall-out line matched to the overlay's current size.
  _controller.setArea(size());
}

void ChessViewCelebrationOverlay::paintEvent(QPaintEvent*) {
  // With no particles, no painter is opened at all.
  if (_controller.particles().empty()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  for (const ConfettiController::Particle& particle : _controller.particles()) {
    painter.save();
    painter.translate(particle.position);
    painter.rotate(particle.angle);
    // The painter moves to the particle centre and rotates there, then shifts back by half the
    // size. This makes the star path, built in a box from (0,0), turn about its own centre.
    painter.translate(-particle.size.width() / 2.0, -particle.size.height() / 2.0);
    painter.setBrush(particle.color);
    painter.drawPath(buildStarConfettiPath(particle.size));
    painter.restore();
  }
}

}  // namespace zorvathan
