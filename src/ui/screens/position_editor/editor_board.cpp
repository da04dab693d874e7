/*
 * Draws the position editor's board from the model's squares and turns left-button input into
 * model edits. Every paint, hit test and relief placement recomputes the geometry from the current
 * widget size, so drawing and clicking stay aligned after a resize. A press inside the grid either
 * starts a drag (free placement, over a piece) or remembers the pressed square. The release then
 * ends the drag with a move, or a tap when dropped on its own square, or taps the remembered
 * square if the pointer is still over it. The model's changed signal and the UI context's change
 * event both trigger a repaint.
 */
#include "ui/screens/position_editor/editor_board.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "core/editor/position_editor_model.h"
#include "core/game/app_model.h"
#include "core/settings/board_themes.h"
#include "ui/kit/board_frame.h"
#include "ui/kit/mistake_puzzle_board.h"
#include "ui/kit/style_helpers.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

constexpr QRgb kRefusedSquare = 0xFFC97070;

}  // namespace

// _model is a QPointer, so it reads as null once the model object is destroyed; every use below
// checks it and then does nothing.
EditorBoard::EditorBoard(PositionEditorModel& model, double maxSize, bool alignTop, bool rotated,
                         bool interactive, QWidget* parent)
    : QWidget(parent),
      _model(&model),
      _maxSize(maxSize),
      _alignTop(alignTop),
      _rotated(rotated),
      _interactive(interactive),
      _relief(new BoardFrameRelief(0, 0, this)) {
  setObjectName(QStringLiteral("editor-board"));
  // Fixed left to right so the x arithmetic of the geometry and the a to h file letters are not
  // mirrored in right-to-left languages.
  setLayoutDirection(Qt::LeftToRight);
  // The relief sits over the board's edge and must not take presses meant for the squares.
  _relief->setAttribute(Qt::WA_TransparentForMouseEvents);
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // With height-for-width the layout gives the board a square area instead of stretching it.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  if (_interactive) setCursor(Qt::PointingHandCursor);
  connect(&model, &PositionEditorModel::changed, this, qOverload<>(&QWidget::update));
}

QSize EditorBoard::sizeHint() const {
  // The preferred size is the largest allowed square; a maxSize of 400.4 gives 400 by 400.
  const int side = int(std::lround(_maxSize));
  return {side, side};
}

int EditorBoard::heightForWidth(int width) const {
  // Square up to the cap: width 300 with maxSize 400 gives 300, width 500 gives 400.
  return int(std::lround(std::min<double>(width, _maxSize)));
}

EditorBoard::Geometry EditorBoard::_geometry() const {
  Geometry g;
  // The board side is the smallest of width, height and maxSize, floored at zero, centred
  // horizontally. Example: 500 by 400 widget, maxSize 450: side 400, left 50, frame 16, inset 18,
  // grid 364, cell 45.5, piece about 37.3.
  const double side = std::max(0.0, std::min({double(width()), double(height()), _maxSize}));
  const double left = (width() - side) / 2;
  const double top = _alignTop ? 0 : (height() - side) / 2;
  g.board = QRectF(left, top, side, side);
  g.frame = side / 25;
  const double inset = g.frame + 2;
  g.grid = g.board.adjusted(inset, inset, -inset, -inset);
  g.cell = g.grid.width() / 8;
  g.piece = 0.82 * g.cell;
  return g;
}

QRectF EditorBoard::squareRect(int tile) const {
  const Geometry g = _geometry();
  // A rotated board reverses the order, so tile 0 lands in the bottom-right cell (column 7, row
  // 7).
  const int cell = _rotated ? 63 - tile : tile;
  return QRectF(g.grid.left() + (cell % 8) * g.cell, g.grid.top() + (cell / 8) * g.cell, g.cell,
                g.cell);
}

bool EditorBoard::isDimmed(int tile) const {
  // Only interactive boards grey squares, so previews show the whole position.
  return _interactive && _model && _model->isOutsidePlacementArea(tile);
}

bool EditorBoard::showsPiece(int tile) const {
  if (!_model) return false;
  const ChessPiecePtr& piece = _model->squares()[std::size_t(tile)];
  // The dragged piece's own square is drawn empty; the piece is painted at the pointer instead.
  if (!piece || _dragSource == tile) return false;
  // Outside free placement only the palette player's army is drawn.
  return _model->freePlacement() || piece->player == _model->palettePlayer();
}

std::optional<int> EditorBoard::_tileAt(QPointF position) const {
  const Geometry g = _geometry();
  // A board with no area has no squares to hit.
  if (g.cell <= 0) return std::nullopt;
  // Points outside the grid clamp to the nearest edge square, then the display cell is turned into
  // a model square; on a rotated board cell 0 gives square 63.
  const int column = std::clamp(int(std::floor((position.x() - g.grid.left()) / g.cell)), 0, 7);
  const int row = std::clamp(int(std::floor((position.y() - g.grid.top()) / g.cell)), 0, 7);
  return squareOfCell(column + 8 * row);
}

// Keeps the whole dragged picture inside the grid, which also keeps its centre over a square.
QPointF EditorBoard::_clampToGrid(QPointF position) const {
  const Geometry g = _geometry();
  const double half = g.piece / 2;
  return {std::clamp(position.x(), g.grid.left() + half, g.grid.right() - half),
          std::clamp(position.y(), g.grid.top() + half, g.grid.bottom() - half)};
}

void EditorBoard::resizeEvent(QResizeEvent*) {
  const Geometry g = _geometry();
  // The relief covers the board's width with a band as thick as the frame plus the 2px gap around
  // the grid.
  _relief->setGeometryFor(g.board.width(), g.frame + 2);
  _relief->move(int(std::lround(g.board.left())), int(std::lround(g.board.top())));
  _relief->raise();
}

bool EditorBoard::event(QEvent* event) {
  // Theme and fonts are read only at paint time, so a context change just needs a repaint.
  if (event->type() == UiContext::changeEventType()) update();
  return QWidget::event(event);
}

void EditorBoard::paintEvent(QPaintEvent*) {
  if (!_model) return;
  const Geometry g = _geometry();
  // Nothing is drawn while the board has no area.
  if (g.cell <= 0) return;
  const BoardTheme& theme = boardThemeFor(this);
  const QString pieceTheme = pieceThemeFor(this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  paintBoxShadows(painter, g.board, 8, {BoxShadow{QColor::fromRgba(0x81000000), {0, 0}, 10, 0}});
  painter.setPen(Qt::NoPen);
  painter.setBrush(toQColor(theme.lightSquare));
  painter.drawRoundedRect(g.board, 8, 8);
  painter.setBrush(toQColor(theme.frame));
  painter.drawRoundedRect(g.grid.adjusted(-2, -2, 2, 2), 2, 2);

  for (int tile = 0; tile < 64; ++tile) {
    // The half-pixel overlap hides hairline seams between neighbouring squares at fractional cell
    // sizes.
    const QRectF box = squareRect(tile).adjusted(0, 0, 0.5, 0.5);
    drawBoardSquare(painter, box, theme, tile);
    // The square the model reports as a refused placement is tinted above the square and below the
    // piece.
    if (_model->invalidPlacementIndex() == tile) {
      painter.fillRect(box, QColor::fromRgba(kRefusedSquare));
    }
    if (showsPiece(tile)) {
      const QPointF centre = box.center();
      drawPiecePicture(painter,
                       QRectF(centre.x() - g.piece / 2, centre.y() - g.piece / 2, g.piece, g.piece),
                       pieceTheme, *_model->squares()[std::size_t(tile)]);
    }
    // Dimming is painted after the piece so the piece is greyed as well.
    if (isDimmed(tile)) {
      // Darker and a little greyer: outside the half being set up.
      painter.fillRect(box, QColor(0, 0, 0, 72));
      painter.fillRect(box, QColor(128, 128, 128, 30));
    }
  }
  // Image themes get a one-pixel outline in the dark-square colour around the grid.
  if (theme.imagePath) {
    painter.setPen(QPen(toQColor(theme.darkSquare), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(g.grid);
  }

  painter.setPen(Qt::black);
  painter.setFont(UiContext::of(this)->font(10, QFont::Bold, false));
  const double inset = g.frame + 2;
  for (int i = 0; i < 8; ++i) {
    // Files run along the bottom frame strip and ranks along the left one; rotated, the first
    // column reads h and the top row reads rank 1.
    const QChar file = QLatin1Char(char(_rotated ? 'h' - i : 'a' + i));
    painter.drawText(QRectF(g.grid.left() + i * g.cell, g.grid.bottom(), g.cell, inset),
                     Qt::AlignCenter, QString(file));
    const int rank = _rotated ? i + 1 : 8 - i;
    painter.drawText(QRectF(g.board.left(), g.grid.top() + i * g.cell, inset, g.cell),
                     Qt::AlignCenter, QString::number(rank));
  }

  // The dragged piece is painted last, above labels and overlays, centred on the clamped pointer.
  if (_dragSource && _dragPosition) {
    if (const ChessPiecePtr& piece = _model->squares()[std::size_t(*_dragSource)]) {
      drawPiecePicture(painter,
                       QRectF(_dragPosition->x() - g.piece / 2, _dragPosition->y() - g.piece / 2,
                              g.piece, g.piece),
                       pieceTheme, *piece);
    }
  }
}

void EditorBoard::mousePressEvent(QMouseEvent* event) {
  if (!_interactive || !_model || event->button() != Qt::LeftButton) return;
  const Geometry g = _geometry();
  // Presses on the frame are ignored; only the 64 squares react.
  if (!g.grid.contains(event->position())) return;
  const std::optional<int> tile = _tileAt(event->position());
  if (!tile) return;
  // In free placement a press on an occupied square starts the drag at once instead of waiting for
  // movement.
  if (_model->freePlacement() && _model->squares()[std::size_t(*tile)]) {
    // A piece under the pointer starts a drag at once; a drop on its own square is a tap.
    const QPointF clamped = _clampToGrid(event->position());
    const std::optional<int> source = _tileAt(clamped);
    // The source is taken at the clamped point and must hold a piece; otherwise the press falls
    // through to the tap path.
    if (source && _model->squares()[std::size_t(*source)]) {
      _dragSource = source;
      _dragPosition = clamped;
      update();
      return;
    }
  }
  // A tap is only remembered here; it is applied on release.
  _pressedTile = tile;
}

void EditorBoard::mouseMoveEvent(QMouseEvent* event) {
  // Movement matters only during a drag; a pending tap ignores it.
  if (!_dragSource) return;
  _dragPosition = _clampToGrid(event->position());
  update();
}

void EditorBoard::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // A drag ends on any left release, with the drop point clamped onto the grid.
  if (_dragSource) {
    _dragPosition = _clampToGrid(event->position());
    _endDrag();
    return;
  }
  const std::optional<int> pressed = _pressedTile;
  // The pressed square is consumed on every left release so an old press cannot fire later.
  _pressedTile.reset();
  if (!pressed || !_model || !_geometry().grid.contains(event->position())) return;
  // Releasing over a different square cancels the tap.
  if (_tileAt(event->position()) == pressed) _model->placeAt(*pressed);
}

void EditorBoard::_endDrag() {
  const std::optional<int> source = _dragSource;
  const std::optional<QPointF> position = _dragPosition;
  // Drag state is cleared and a repaint requested before the model is edited, so the repaint
  // triggered by changed no longer hides the source piece.
  _dragSource.reset();
  _dragPosition.reset();
  update();
  if (!source || !position || !_model) return;
  const std::optional<int> target = _tileAt(*position);
  if (!target) return;
  // Dropping on the starting square counts as a tap there; any other square moves the piece.
  if (*target == *source) {
    _model->placeAt(*source);
  } else {
    _model->movePieceTo(*source, *target);
  }
}

}  // namespace zorvathan
