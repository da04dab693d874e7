#pragma once

#include <QPointF>
#include <QSizeF>

class QPainter;

namespace zorvathan {

class GameView;

// A game object that a GameView runs: once per frame the view calls update with the seconds
// since the previous frame, then render. The game may pause the loop when nothing moves; a tap,
// a resize or the game's own resumeEngine() starts it again.
class Game {
 public:
  virtual ~Game() = default;

  virtual void update(double dt) = 0;
  virtual void render(QPainter& canvas) = 0;
  // Position in the view's own (un-turned) coordinates.
  virtual void onTapDown(QPointF position) { (void)position; }
  virtual void onGameResize(QSizeF size) { (void)size; }
  // The view dropped this game; it is destroyed right after.
  virtual void onRemove() {}

  void pauseEngine();
  void resumeEngine();
  bool enginePaused() const;
  GameView* view() const { return _view; }

 private:
  friend class GameView;
  GameView* _view = nullptr;
};

}  // namespace zorvathan
