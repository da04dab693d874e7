/*
 * Hosts one Game at a time. The widget owns it and runs it on a timer that calls update with
 * measured seconds and then asks for a repaint. It paints the game turned about the centre and
 * faded, and hands left-button taps back in un-turned coordinates. The game's pause and resume
 * calls go through its view pointer, which setGame sets and removal clears, so a game without a
 * view can neither run nor resume.
 */
#include "board/game_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTransform>
#include <numbers>

namespace zorvathan {

void Game::pauseEngine() {
  if (_view) _view->pauseLoop();
}

void Game::resumeEngine() {
  if (_view) _view->resumeLoop();
}

bool Game::enginePaused() const {
  return !_view || !_view->loopRunning();
}

namespace {

// About 60 frames a second.
constexpr int kFrameIntervalMs = 16;

}  // namespace

GameView::GameView(QWidget* parent) : QWidget(parent) {
  _frameTimer.setInterval(kFrameIntervalMs);
  _frameTimer.setTimerType(Qt::PreciseTimer);
  connect(&_frameTimer, &QTimer::timeout, this, &GameView::onFrameTimer);
  // The view may leave pixels unpainted (no game, zero opacity), so it is not declared opaque.
  setAttribute(Qt::WA_OpaquePaintEvent, false);
}

GameView::~GameView() {
  removeGame();
}

void GameView::setGame(std::unique_ptr<Game> game) {
  removeGame();
  _game = std::move(game);
  if (!_game) {
    pauseLoop();
    update();
    return;
  }
  _game->_view = this;
  // Before the first layout the size is 0×0 and is not passed on; resizeEvent delivers the real
  // size later.
  if (width() > 0 || height() > 0) _game->onGameResize(QSizeF(size()));
  resumeLoop();
}

void GameView::removeGame() {
  if (!_game) return;
  // The game's callbacks may still touch the loop while it is being removed.
  std::unique_ptr<Game> removed = std::move(_game);
  // _game is already null here, so a resumeLoop or stepFrame reached from onRemove does nothing.
  // The game is destroyed when removed leaves scope.
  removed->onRemove();
  removed->_view = nullptr;
}

void GameView::pauseLoop() {
  _frameTimer.stop();
}

void GameView::resumeLoop() {
  // Returning when already active stops repeated resumes from resetting a running loop's clock.
  if (!_game || _frameTimer.isActive()) return;
  // The first frame after a pause measures from here, not from the last frame before it.
  _clock.restart();
  _frameTimer.start();
}

void GameView::onFrameTimer() {
  // The clock counts milliseconds, so a 16 ms tick becomes dt = 0.016.
  const double dt = _clock.isValid() ? double(_clock.restart()) / 1000.0 : 0.0;
  stepFrame(dt);
}

void GameView::stepFrame(double dt) {
  if (!_game) return;
  ++_framesRun;
  _game->update(dt);
  update();
}

void GameView::setTurn(double radians) {
  if (_turn == radians) return;
  _turn = radians;
  update();
}

void GameView::setOpacity(double opacity) {
  if (_opacity == opacity) return;
  _opacity = opacity;
  update();
}

QPointF GameView::toViewCoordinates(QPointF widgetPosition) const {
  const QPointF centre(width() / 2.0, height() / 2.0);
  QTransform back;
  back.translate(centre.x(), centre.y());
  // This undoes the paint rotation: with a turn of pi on a 400×400 view, the widget point (0, 0)
  // maps to (400, 400).
  back.rotateRadians(-_turn);
  back.translate(-centre.x(), -centre.y());
  return back.map(widgetPosition);
}

void GameView::paintEvent(QPaintEvent*) {
  if (!_game || _opacity <= 0.0) return;
  QPainter canvas(this);
  canvas.setOpacity(_opacity);
  canvas.setRenderHint(QPainter::Antialiasing);
  canvas.setRenderHint(QPainter::SmoothPixmapTransform);
  const QPointF centre(width() / 2.0, height() / 2.0);
  canvas.translate(centre);
  canvas.rotate(_turn * 180.0 / std::numbers::pi);
  canvas.translate(-centre);
  _game->render(canvas);
}

void GameView::mousePressEvent(QMouseEvent* event) {
  if (!_game || event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  const QPointF position = toViewCoordinates(event->position());
  // A tap that falls outside the view once turned back is swallowed: it is neither handled nor
  // passed on.
  if (!QRectF(rect()).contains(position)) return;
  _game->onTapDown(position);
  event->accept();
}

void GameView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (_game) _game->onGameResize(QSizeF(event->size()));
}

}  // namespace zorvathan
