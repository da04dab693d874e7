#pragma once

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <memory>
#include <optional>

#include "board/game_view.h"

namespace zorvathan {

class AppModel;
class BoardFrameRelief;
class ChessGame;

// The file letters and rank numbers in the frame of the board. On a turn of the board they fade
// out, wait for the turn and come back in the new orientation; without a turn they switch at once.
class BoardNotationOverlay : public QWidget {
  Q_OBJECT

 public:
  explicit BoardNotationOverlay(bool rotated, QWidget* parent = nullptr);

  void setGeometryFor(double side, double inset);
  // `switchDelayMs` 0 switches at once.
  void setRotated(bool rotated, int switchDelayMs);
  bool visibleRotated() const { return _visibleRotated; }
  double labelOpacity() const { return _labelOpacity; }
  // Multiplies the labels' own opacity (the board's fade-in).
  void setHostOpacity(double opacity);
  // A line drawn around the squares (image boards), above the board; none draws nothing.
  void setBoardBorder(std::optional<QColor> color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void _fadeTo(double opacity);

  bool _rotated;
  bool _visibleRotated;
  double _labelOpacity = 1.0;
  double _hostOpacity = 1.0;
  double _side = 0.0;
  double _inset = 0.0;
  std::optional<QColor> _border;
  int _switchToken = 0;
  QVariantAnimation _fade;
};

// The board view of the game screen: the hosted renderer inside a square frame in the board
// theme's colours, turned by half a turn while the board is seen from Black's side, with the
// notation in the frame. A renderer stays invisible until its presentation is ready; then the
// board fades in.
class ChessBoardWidget : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTurnMs = 600;
  static constexpr int kFadeMs = 180;

  explicit ChessBoardWidget(AppModel& appModel, QWidget* parent = nullptr);
  ~ChessBoardWidget() override;

  // Hosts `game` (the view owns it from now on) and starts its reveal; the same renderer again
  // changes nothing.
  void setGame(std::unique_ptr<ChessGame> game);
  ChessGame* game() const;
  GameView& gameView() const { return *_view; }
  BoardNotationOverlay& notation() const { return *_notation; }
  bool revealed() const { return _revealed; }
  int revealGeneration() const { return _revealGeneration; }
  double opacity() const { return _opacity; }

  // The side of the square view for an available size: the smaller side less the frame.
  static int viewSideFor(QSize available);
  // The frame's inset for a board of `side`.
  static double insetFor(double side) { return side / 25.0 + 2.0; }
  QRectF boardRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _layoutChildren();
  void _followOrientation();
  void _setOpacity(double opacity);
  void _revealWhenReady(ChessGame& game, int generation);

  AppModel& _appModel;
  GameView* _view;
  BoardFrameRelief* _relief;
  BoardNotationOverlay* _notation;
  bool _revealed = false;
  int _revealGeneration = 0;
  double _opacity = 0.0;
  double _turnTarget = 0.0;
  QVariantAnimation _turnAnimation;
  QVariantAnimation _fade;
};

}  // namespace zorvathan
