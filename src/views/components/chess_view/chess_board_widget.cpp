/*
 * Centres a square GameView inside the widget and gives it a new ChessGame each time AppModel's
 * controller changes. Each attachment hides the view, waits for the game's board presentation and
 * then fades it in. A counter discards completions from earlier attachments. Both AppModel and the
 * game session notify `_followOrientation`, which rotates the view to 0 or π, either animated or
 * at once.
 */
#include "views/components/chess_view/chess_board_widget.h"

#include <QCoro/QCoroFuture>
#include <QResizeEvent>
#include <algorithm>
#include <numbers>

#include "logic/chess_game.h"
#include "model/app_model.h"

namespace zorvathan {

ChessBoardWidget::ChessBoardWidget(AppModel& appModel, QWidget* parent)
    : QWidget(parent), _appModel(appModel), _view(new GameView(this)) {
  // The view starts invisible; only a completed presentation fades it in.
  _view->setOpacity(0.0);
  _turnAnimation.setDuration(kTurnMs);
  _turnAnimation.setEasingCurve(QEasingCurve::InOutCubic);
  connect(&_turnAnimation, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { _view->setTurn(value.toDouble()); });
  _fade.setDuration(kFadeMs);
  _fade.setEasingCurve(QEasingCurve::OutCubic);
  _fade.setStartValue(0.0);
  _fade.setEndValue(1.0);
  connect(&_fade, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { _view->setOpacity(value.toDouble()); });
  connect(&appModel, &AppModel::changed, this, [this] {
    attachCurrentController();
    _followOrientation();
  });
  // The side to move lives in the game status; a turn change may notify only there.
  connect(&appModel.gameSession(), &GameSessionController::changed, this,
          &ChessBoardWidget::_followOrientation);
  // The initial orientation is set without animation.
  _turnTarget = appModel.isBoardInverted() ? std::numbers::pi : 0.0;
  _view->setTurn(_turnTarget);
  attachCurrentController();
}

ChessBoardWidget::~ChessBoardWidget() {
  _turnAnimation.stop();
  _fade.stop();
}

ChessGame* ChessBoardWidget::game() const {
  return static_cast<ChessGame*>(_view->game());
}

void ChessBoardWidget::attachCurrentController() {
  GameController* current = _appModel.gameController();
  // A null or already attached controller is ignored, so repeated change notifications don't
  // rebuild the renderer.
  if (!current || current == _controller) return;
  _controller = current;
  // Each attachment gets a new number. For example, if attachment 1 is still loading when a new
  // controller makes it 2, the completion of 1 no longer matches and is dropped.
  const int attachment = ++_attachments;
  _fade.stop();
  _view->setOpacity(0.0);
  auto game = std::make_unique<ChessGame>(*current, _appModel);
  // The reference is taken before ownership moves to the view, which keeps the game alive.
  ChessGame& attached = *game;
  _view->setGame(std::move(game));
  _fadeInWhenPresented(attached, attachment);
}

void ChessBoardWidget::_fadeInWhenPresented(ChessGame& game, int attachment) {
  const QPointer<ChessBoardWidget> self(this);
  // A captureless coroutine lambda that takes its inputs by value, so the coroutine frame holds
  // its own copies after this method returns.
  auto wait = [](QPointer<ChessBoardWidget> self, QFuture<void> ready,
                 int attachment) -> QCoro::Task<> {
    try {
      co_await ready;
    } catch (const std::exception&) {
      // A board that could not be prepared stays hidden.
      co_return;
    }
    // A completion for a renderer that was replaced meanwhile is ignored.
    if (!self || attachment != self->_attachments || !self->_view->game()) co_return;
    self->_fade.start();
  };
  wait(self, game.boardPresentationReady(), attachment);
}

void ChessBoardWidget::_followOrientation() {
  const double target = _appModel.isBoardInverted() ? std::numbers::pi : 0.0;
  // An unchanged target returns early, so frequent session notifications do not restart a running
  // turn.
  if (target == _turnTarget) return;
  _turnTarget = target;
  _turnAnimation.stop();
  if (_appModel.gameSession().animateBoardRotation()) {
    // The animation starts from the current angle. Reversing midway, say at π/2, turns back
    // smoothly instead of jumping.
    _turnAnimation.setStartValue(_view->turn());
    _turnAnimation.setEndValue(target);
    _turnAnimation.start();
  } else {
    _view->setTurn(target);
  }
}

// For example, 500×400 gives a side of 400, a border of 400/25 + 2 = 18, and a view of 400 − 36 =
// 364. A side under 4 px would go negative and is clamped to 0.
int ChessBoardWidget::viewSideFor(QSize available) {
  const double side = std::min(available.width(), available.height());
  const double border = side / 25.0 + 2.0;
  return std::max(0, int(side - 2.0 * border));
}

void ChessBoardWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _layoutView();
}

void ChessBoardWidget::_layoutView() {
  const int side = viewSideFor(size());
  // Centres the square: in 500×400 with a side of 364 the view sits at x = 68, y = 18.
  _view->setGeometry((width() - side) / 2, (height() - side) / 2, side, side);
}

}  // namespace zorvathan
