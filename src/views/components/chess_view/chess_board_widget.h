#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <memory>

#include "game_engine/game_view.h"

namespace zorvathan {

class AppModel;
class ChessGame;
class GameController;

// The board view of the game screen: a square GameView hosting the ChessGame of AppModel's
// current controller. It turns the view by half a turn while the board is shown from Black's
// side, shows nothing until the renderer's presentation is ready and then fades it in.
class ChessBoardWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTurnMs = 600;
  static constexpr int kFadeMs = 180;

  explicit ChessBoardWidget(AppModel& appModel, QWidget* parent = nullptr);
  ~ChessBoardWidget() override;

  // Creates a renderer when AppModel's controller is set and differs from the attached one;
  // runs after every change of AppModel.
  void attachCurrentController();
  ChessGame* game() const;
  GameController* attachedController() const { return _controller; }
  GameView& gameView() const { return *_view; }
  // The side of the square view: the smaller of width and height less the frame.
  static int viewSideFor(QSize available);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _layoutView();
  void _followOrientation();
  void _fadeInWhenPresented(ChessGame& game, int attachment);

  AppModel& _appModel;
  GameView* _view = nullptr;
  QPointer<GameController> _controller;
  int _attachments = 0;
  double _turnTarget = 0.0;
  QVariantAnimation _turnAnimation;
  QVariantAnimation _fade;
};

}  // namespace zorvathan
