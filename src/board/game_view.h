#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <memory>

#include "board/game.h"

namespace zorvathan {

// The widget that hosts a Game: a frame loop on a QTimer that stops while the game is paused,
// taps handed over in the view's own coordinates, and the view's size after every layout. The
// host may turn the whole picture about its centre and fade it; taps are turned back first.
class GameView : public QWidget {
  Q_OBJECT

 public:
  explicit GameView(QWidget* parent = nullptr);
  ~GameView() override;

  // Drops the previous game (it runs its removal callback) and starts the new one.
  void setGame(std::unique_ptr<Game> game);
  Game* game() const { return _game.get(); }

  void pauseLoop();
  void resumeLoop();
  bool loopRunning() const { return _frameTimer.isActive(); }
  // Frames run so far; tests watch it to see the loop stand still.
  int framesRun() const { return _framesRun; }

  // Runs one frame with the given elapsed time; the timer calls it with the measured one.
  void stepFrame(double dt);

  // Half a turn is pi; the picture turns about the view's centre.
  void setTurn(double radians);
  double turn() const { return _turn; }
  void setOpacity(double opacity);
  double opacity() const { return _opacity; }

  // A point of the widget in the view's own, un-turned coordinates.
  QPointF toViewCoordinates(QPointF widgetPosition) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void onFrameTimer();
  void removeGame();

  std::unique_ptr<Game> _game;
  QTimer _frameTimer;
  QElapsedTimer _clock;
  double _turn = 0.0;
  double _opacity = 1.0;
  int _framesRun = 0;
};

}  // namespace zorvathan
