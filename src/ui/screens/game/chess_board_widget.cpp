/*
 * Draws the game board. ChessBoardWidget hosts the GameView renderer in a square themed frame,
 * with a relief layer and the BoardNotationOverlay on top. Model changes drive _followOrientation,
 * which animates the view's turn between 0 and pi and asks the notation to fade out and come back
 * in the new orientation. Each setGame raises a generation counter, hides the board, waits until
 * the game's presentation is ready, and then fades it in after a frame; replies for an older
 * generation are dropped. _setOpacity spreads one opacity value to the view, the notation and the
 * relief.
 */
#include "ui/screens/game/chess_board_widget.h"

#include <QCoro/QCoroFuture>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "board/chess_game.h"
#include "core/game/app_model.h"
#include "core/platform/recorded_task.h"
#include "ui/kit/board_frame.h"
#include "ui/kit/style_helpers.h"
#include "ui/shell/after_frame.h"
#include "ui/shell/ui_context.h"
#include "ui/shell/model_refresh.h"

namespace zorvathan {

BoardNotationOverlay::BoardNotationOverlay(bool rotated, QWidget* parent)
    : QWidget(parent), _rotated(rotated), _visibleRotated(rotated) {
  setObjectName(QStringLiteral("board-notation"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // The label fade drives _labelOpacity, and each animation step repaints.
  connect(&_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    _labelOpacity = value.toDouble();
    update();
  });
}

void BoardNotationOverlay::setGeometryFor(double side, double inset) {
  _side = side;
  _inset = inset;
  update();
}

void BoardNotationOverlay::setHostOpacity(double opacity) {
  // The equality checks in these setters avoid repaints when nothing changes, since the board
  // calls them on every paint and fade step.
  if (_hostOpacity == opacity) return;
  _hostOpacity = opacity;
  update();
}

void BoardNotationOverlay::setBoardBorder(std::optional<QColor> color) {
  if (_border == color) return;
  _border = color;
  update();
}

void BoardNotationOverlay::_fadeTo(double opacity) {
  _fade.stop();
  _fade.setEasingCurve(QEasingCurve::Linear);
  // Fading out takes 100 ms and fading in takes 300 ms.
  _fade.setDuration(opacity == 0.0 ? 100 : 300);
  // Starting from the current opacity lets an interrupted fade continue without a jump.
  _fade.setStartValue(_labelOpacity);
  _fade.setEndValue(opacity);
  _fade.start();
}

void BoardNotationOverlay::setRotated(bool rotated, int switchDelayMs) {
  // The comparison is with the target orientation, not the one shown. Repeating the same value
  // while a switch is pending therefore changes nothing.
  if (rotated == _rotated) return;
  _rotated = rotated;
  // Each call takes a new token. A delayed switch from an earlier call then sees a newer token and
  // does nothing, so quick turns back and forth settle on the last one.
  const int token = ++_switchToken;
  if (switchDelayMs <= 0) {
    _fade.stop();
    _visibleRotated = rotated;
    _labelOpacity = 1.0;
    update();
    return;
  }
  _fadeTo(0.0);
  QPointer<BoardNotationOverlay> self(this);
  QTimer::singleShot(switchDelayMs, this, [self, token] {
    // The labels swap to the latest target and fade back in only if the overlay still exists and
    // no newer call has come.
    if (!self || token != self->_switchToken) return;
    self->_visibleRotated = self->_rotated;
    self->_fadeTo(1.0);
  });
}

void BoardNotationOverlay::paintEvent(QPaintEvent*) {
  // Draws nothing while the board is fully hidden or before any geometry has been given.
  if (_hostOpacity <= 0.0 || _side <= 0.0) return;
  QPainter painter(this);
  if (_border) {
    painter.setOpacity(_hostOpacity);
    painter.setPen(QPen(*_border, 1));
    // The half-pixel adjustment puts the 1 px line on pixel centres.
    painter.drawRect(QRectF(_inset, _inset, _side - 2 * _inset, _side - 2 * _inset)
                         .adjusted(0.5, 0.5, -0.5, -0.5));
  }
  const double opacity = _labelOpacity * _hostOpacity;
  if (opacity <= 0.0) return;
  painter.setOpacity(opacity);
  painter.setPen(Qt::black);
  QFont font = UiContext::of(this)->font(10, QFont::Bold, false);
  painter.setFont(font);
  // Keeps the notation from mirroring under a right-to-left language.
  painter.setLayoutDirection(Qt::LeftToRight);
  const double inner = _side - 2.0 * _inset;
  // The inner square is split into eight equal cells. The files sit in the bottom inset band and
  // the ranks in the left inset band.
  const double tile = inner / 8.0;
  for (int i = 0; i < 8; ++i) {
    // From Black's side, the files run h to a and the ranks run 1 to 8 downward. For i = 0 that
    // gives 'a' and 8 unrotated, and 'h' and 1 rotated.
    const QChar file = _visibleRotated ? QChar('h' - i) : QChar('a' + i);
    const QRectF fileCell(i * tile + _inset, _side - _inset, tile, _inset);
    painter.drawText(fileCell, Qt::AlignCenter, QString(file));
    const int rank = _visibleRotated ? i + 1 : 8 - i;
    const QRectF rankCell(0, i * tile + _inset, _inset, tile);
    painter.drawText(rankCell, Qt::AlignCenter, QString::number(rank));
  }
}

ChessBoardWidget::ChessBoardWidget(AppModel& appModel, QWidget* parent)
    : QWidget(parent),
      _appModel(appModel),
      _view(new GameView(this)),
      _relief(new BoardFrameRelief(0, 0, this)),
      _notation(new BoardNotationOverlay(appModel.isBoardInverted(), this)) {
  setObjectName(QStringLiteral("chess-board"));
  _relief->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The renderer stays invisible until a game's presentation is ready.
  _view->setOpacity(0.0);
  _turnAnimation.setDuration(kTurnMs);
  _turnAnimation.setEasingCurve(QEasingCurve::InOutCubic);
  connect(&_turnAnimation, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { _view->setTurn(value.toDouble()); });
  _fade.setDuration(kFadeMs);
  _fade.setEasingCurve(QEasingCurve::OutCubic);
  connect(&_fade, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { _setOpacity(value.toDouble()); });
  // The side to move lives in the game status; a turn change may notify only there.
  auto* followModel = new ModelRefresh(this, [this] {
    _followOrientation();
    update();  // the board theme
  });
  followModel->follow(&appModel, &AppModel::changed);
  followModel->follow(&appModel, &AppModel::gameStateChanged);
  // The board starts in the current orientation without animating.
  _turnTarget = appModel.isBoardInverted() ? std::numbers::pi : 0.0;
  _view->setTurn(_turnTarget);
  _setOpacity(0.0);
}

ChessBoardWidget::~ChessBoardWidget() {
  _turnAnimation.stop();
  _fade.stop();
}

ChessGame* ChessBoardWidget::game() const {
  return static_cast<ChessGame*>(_view->game());
}

void ChessBoardWidget::setGame(std::unique_ptr<ChessGame> game) {
  // A null game, or the game already hosted, is ignored, so no reveal is restarted.
  if (!game || game.get() == this->game()) return;
  // Raising the generation invalidates any reveal still waiting for a previous renderer.
  const int generation = ++_revealGeneration;
  _revealed = false;
  _fade.stop();
  _setOpacity(0.0);
  // The reference is taken before ownership passes to the view.
  ChessGame& hosted = *game;
  _view->setGame(std::move(game));
  _revealWhenReady(hosted, generation);
}

void ChessBoardWidget::_revealWhenReady(ChessGame& game, int generation) {
  const QPointer<ChessBoardWidget> self(this);
  // The coroutine takes the pointer, the future and the generation as parameters rather than
  // captures, so after it suspends it uses only its own copies.
  auto wait = [](QPointer<ChessBoardWidget> self, QFuture<void> ready,
                 int generation) -> QCoro::Task<> {
    try {
      co_await ready;
    } catch (const std::exception&) {
      // A board that could not be prepared stays hidden.
      co_return;
    }
    // A report for a renderer that was replaced meanwhile is ignored.
    if (!self || generation != self->_revealGeneration) co_return;
    ChessBoardWidget* widget = self.data();
    // The fade waits one frame after readiness, and the generation is checked again because
    // another setGame may arrive in between.
    runAfterFrame(widget, [self, generation] {
      if (!self || generation != self->_revealGeneration) return;
      self->_revealed = true;
      self->_fade.setStartValue(self->_opacity);
      self->_fade.setEndValue(1.0);
      self->_fade.start();
    });
  };
  runRecorded([&] { return wait(self, game.boardPresentationReady(), generation); });
}

void ChessBoardWidget::_setOpacity(double opacity) {
  _opacity = opacity;
  _view->setOpacity(opacity);
  _notation->setHostOpacity(opacity);
  // The relief is hidden while the board is fully transparent.
  _relief->setVisible(opacity > 0.0);
  update();
}

void ChessBoardWidget::_followOrientation() {
  const bool inverted = _appModel.isBoardInverted();
  const double target = inverted ? std::numbers::pi : 0.0;
  // Only a change of target starts a turn, so repeated notifications with the same orientation do
  // nothing.
  if (target == _turnTarget) return;
  _turnTarget = target;
  _turnAnimation.stop();
  // Without animation, the view jumps and the notation switches at once. With animation, the
  // notation waits the full kTurnMs before showing the new labels.
  const bool animate = _appModel.gameSession().animateBoardRotation();
  _notation->setRotated(inverted, animate ? kTurnMs : 0);
  if (animate) {
    // Starting from the view's current turn lets a reversal in mid-turn head back smoothly.
    _turnAnimation.setStartValue(_view->turn());
    _turnAnimation.setEndValue(target);
    _turnAnimation.start();
  } else {
    _view->setTurn(target);
  }
}

int ChessBoardWidget::viewSideFor(QSize available) {
  // Example: for 500x400 the side is 400 and the inset is 400/25 + 2 = 18, so the view side is 400
  // - 36 = 364.
  const double side = std::min(available.width(), available.height());
  return std::max(0, int(side - 2.0 * insetFor(side)));
}

QRectF ChessBoardWidget::boardRect() const {
  const double side = std::min(width(), height());
  // This is the largest square centred in the widget.
  return QRectF((width() - side) / 2.0, (height() - side) / 2.0, side, side);
}

void ChessBoardWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _layoutChildren();
}

void ChessBoardWidget::_layoutChildren() {
  const QRectF box = boardRect();
  const double side = box.width();
  const int viewSide = viewSideFor(size());
  // The view sits centred in the box; with side 400 and view side 364, the offset is 18 on each
  // side.
  const double inset = (side - viewSide) / 2.0;
  _view->setGeometry(int(std::round(box.x() + inset)), int(std::round(box.y() + inset)), viewSide,
                     viewSide);
  // The relief uses the frame width side/25, which is 2 px less than the notation's inset.
  _relief->setGeometryFor(side, side / 25.0);
  _relief->move(box.topLeft().toPoint());
  _notation->setGeometry(box.toRect());
  _notation->setGeometryFor(side, insetFor(side));
  // The relief and the notation are raised above the view so they draw over it.
  _relief->raise();
  _notation->raise();
}

void ChessBoardWidget::paintEvent(QPaintEvent*) {
  const QRectF box = boardRect();
  const double side = box.width();
  if (side <= 0.0 || _opacity <= 0.0) return;
  const BoardTheme& theme = _appModel.boardTheme();
  // The outer rounded rect in the light-square colour forms the border. The inner rect in the
  // frame colour shows as a 2 px band around the view, which is placed at insetFor.
  const double frame = side / 25.0;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(_opacity);
  paintBoxShadows(painter, box, 8, {BoxShadow{QColor::fromRgba(0x81000000), {}, 10, 0}});
  painter.setPen(Qt::NoPen);
  painter.setBrush(toQColor(theme.lightSquare));
  painter.drawRoundedRect(box, 8, 8);
  const QRectF inner = box.adjusted(frame, frame, -frame, -frame);
  painter.setBrush(toQColor(theme.frame));
  painter.drawRoundedRect(inner, 2, 2);
  // Image boards get a thin line in the dark-square colour around the squares.
  _notation->setBoardBorder(theme.imagePath ? std::optional(toQColor(theme.darkSquare))
                                            : std::nullopt);
}

}  // namespace zorvathan
