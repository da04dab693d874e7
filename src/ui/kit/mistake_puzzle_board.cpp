/*
 * Draws a puzzle session's position as 64 child square widgets on a painted, framed backdrop, with
 * a frame relief and a notation overlay stacked above them. The board owns one MistakePuzzleSquare
 * per tile and keeps them in `_squares` by tile number. placeSquares maps each tile to a screen
 * position, in reverse order when rotated, and raises the relief and overlay above the squares.
 * Each square reads the session through the board's QPointer when it paints and passes left-button
 * taps to the session. The session's changed signal and UI context changes both run refresh, which
 * re-places and repaints everything. Piece and board pictures are loaded once per asset path into
 * function-local caches that are never emptied.
 */
#include "ui/kit/mistake_puzzle_board.h"

#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "board/piece_svg_cache.h"
#include "core/game/app_model.h"
#include "core/game/mistake_puzzle_session.h"
#include "core/settings/board_themes.h"
#include "rules/chess_piece.h"
#include "ui/kit/board_frame.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/widget_shadow.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

// The fill for the shown move's two squares while the session's status is wrong; see
// squareHighlight.
constexpr QRgb kWrongHighlight = 0xFFC97070;

// The board theme and piece set of the preferences; the defaults outside an application shell.
const BoardTheme& boardThemeOf(const QWidget* widget) {
  if (const AppModel* model = appModelOf(widget)) return model->boardTheme();
  // Relies on boardThemes() holding at least one theme, since front() on an empty list is
  // undefined.
  return boardThemes().front();
}

QString pieceThemeOf(const QWidget* widget) {
  if (const AppModel* model = appModelOf(widget)) return model->preferences().pieceTheme();
  return QStringLiteral("Classic Gradient");
}

// Piece pictures, read once per asset and drawn at any size.
QSvgRenderer* pieceRenderer(const QString& assetPath) {
  // Keyed by asset path, and no entry is ever removed, so a returned pointer stays valid for the
  // rest of the program. A failed load is cached as well, so a bad asset is read only once.
  static std::map<QString, std::unique_ptr<QSvgRenderer>> renderers;
  auto found = renderers.find(assetPath);
  if (found == renderers.end()) {
    QFile file(QStringLiteral(":/") + assetPath);
    QByteArray svg;
    // A file that cannot be opened leaves `svg` empty. The renderer is still built and stored, and
    // isValid() then reports false.
    if (file.open(QIODevice::ReadOnly)) svg = file.readAll();
    found =
        renderers
            .emplace(assetPath,
                     std::make_unique<QSvgRenderer>(PieceSvgCache::rewriteTranslucentColours(svg)))
            .first;
  }
  // Gives null for an unreadable or unparsable asset, so callers must check before rendering.
  return found->second->isValid() ? found->second.get() : nullptr;
}

// A board theme's picture, read once.
const QImage& boardPicture(const QString& assetPath) {
  // Works the same way as the renderer cache. A missing file is stored as a null QImage, which
  // drawBoardSquare checks for. std::map nodes do not move on insertion, so the returned reference
  // stays valid.
  static std::map<QString, QImage> pictures;
  auto found = pictures.find(assetPath);
  if (found == pictures.end()) {
    found = pictures.emplace(assetPath, QImage(QStringLiteral(":/") + assetPath)).first;
  }
  return found->second;
}

}  // namespace

void drawPiecePicture(QPainter& painter, const QRectF& box, const QString& pieceTheme,
                      const ChessPiece& piece) {
  // The theme name and piece become an asset path, which also serves as the renderer cache key.
  const QString asset = QString::fromStdString(pieceSvgAssetPath(pieceTheme.toStdString(), piece));
  // The renderer scales the SVG to fill `box`, so one cached renderer serves every square size.
  if (QSvgRenderer* renderer = pieceRenderer(asset)) renderer->render(&painter, box);
}

// Public wrappers around the file-local helpers, so other widgets get the same fallbacks outside a
// shell.
QString pieceThemeFor(const QWidget* widget) {
  return pieceThemeOf(widget);
}

const BoardTheme& boardThemeFor(const QWidget* widget) {
  return boardThemeOf(widget);
}

void drawBoardSquare(QPainter& painter, const QRectF& box, const BoardTheme& theme, int tile) {
  // a8 (tile 0) is light; a square is dark when its column and row differ in parity.
  const bool dark = (tile % 8) % 2 != (tile / 8) % 2;
  // Example: tile 9 (b7) has column 1 and row 1, the same parity, so it is light; tile 1 (b8) has
  // column 1 and row 0, so it is dark.
  painter.fillRect(box, toQColor(dark ? theme.darkSquare : theme.lightSquare));
  // Themes without a picture end at the flat colour. With a picture, the picture is drawn over the
  // colour, which then shows only where the picture is transparent or failed to load.
  if (!theme.imagePath) return;
  const QImage& picture = boardPicture(theme.boardAssetPath());
  if (!picture.isNull()) {
    // sourceRect picks the part of the picture that belongs to `tile`, so the 64 squares tile one
    // picture between them.
    painter.drawImage(box, picture, BoardTileImage::sourceRect(QSizeF(picture.size()), tile));
  }
}

// One square: its colour or texture, the highlight, the piece and the target mark. A tap
// anywhere on it goes to the session.
class MistakePuzzleSquare : public QWidget {
 public:
  // The board is both the Qt parent and the object whose session is read in paints and taps; the
  // square reaches `_session` through friendship.
  MistakePuzzleSquare(MistakePuzzleBoard* board, int tile)
      : QWidget(board), _board(board), _tile(tile) {
    setObjectName(QStringLiteral("mistake-puzzle-tile-%1").arg(tile));
    setCursor(Qt::PointingHandCursor);
  }

  int tile() const { return _tile; }

 protected:
  // A tap needs a left-button press and a left-button release inside the square. Releasing outside
  // it, or using another button, only disarms.
  void mousePressEvent(QMouseEvent* event) override { _armed = event->button() == Qt::LeftButton; }
  void mouseReleaseEvent(QMouseEvent* event) override {
    const bool tapped =
        _armed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    _armed = false;
    // `_session` is a QPointer, so after the session is destroyed it reads null and taps are
    // dropped.
    if (tapped && _board->_session) _board->_session->tap(_tile);
  }

  void paintEvent(QPaintEvent*) override;

 private:
  MistakePuzzleBoard* _board;
  int _tile;
  bool _armed = false;
};

// The colour over a square: the selection, else the shown move in the colour of the verdict.
std::optional<QColor> squareHighlight(const MistakePuzzleSession& session, int tile,
                                      const BoardTheme& theme) {
  // theme.latestMove serves both as the selection colour and as the shown-move colour for every
  // status except wrong.
  const QColor selection = toQColor(theme.latestMove);
  // The selection wins over a shown move on the same square.
  if (session.selectedTile() == tile) return selection;
  const std::optional<Move>& shown = session.shownMove();
  // Only the shown move's from and to squares are coloured.
  if (!shown || (shown->from != tile && shown->to != tile)) return std::nullopt;
  switch (session.status()) {
    case MistakePuzzleStatus::wrong: return QColor::fromRgba(kWrongHighlight);
    case MistakePuzzleStatus::checking:
    case MistakePuzzleStatus::solved:
    case MistakePuzzleStatus::revealed: return selection;
    case MistakePuzzleStatus::waiting:
    case MistakePuzzleStatus::noEngine: return std::nullopt;
  }
  // Reached only for a status value outside the listed enumerators.
  return std::nullopt;
}

void MistakePuzzleSquare::paintEvent(QPaintEvent*) {
  const MistakePuzzleSession* session = _board->_session;
  // Once the session is gone, nothing is drawn.
  if (!session) return;
  const BoardTheme& theme = boardThemeOf(_board);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box(rect());
  // The layers go in this order (square, highlight, piece, target mark), each covering the one
  // before it.
  drawBoardSquare(painter, box, theme, _tile);
  if (const std::optional<QColor> highlight = squareHighlight(*session, _tile, theme)) {
    painter.fillRect(box, *highlight);
  }
  // tiles is indexed by tile number, and a null entry is an empty square.
  if (const ChessPiecePtr& piece = session->board().tiles[std::size_t(_tile)]) {
    // The piece fills 82% of the square's width, centred. Example: on a 60 px square the box is
    // 49.2 px and starts 5.4 px in from each edge.
    const double side = box.width() * 0.82;
    drawPiecePicture(painter,
                     QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side),
                     pieceThemeOf(_board), *piece);
  }
  const std::vector<int>& targets = session->targets();
  if (std::find(targets.begin(), targets.end(), _tile) != targets.end()) {
    const QColor mark = toQColor(theme.moveHint);
    const double side = box.width();
    // An occupied target gets a ring and an empty one a dot. Example for a 60 px square: the pen
    // is 4.8 px wide at radius 24.6, so the stroke's outer edge lies at 27 px, 90% of the side
    // across.
    if (session->board().tiles[std::size_t(_tile)]) {
      const double width = side * 0.08;
      const double ring = side * 0.9;
      painter.setPen(QPen(mark, width));
      painter.setBrush(Qt::NoBrush);
      painter.drawEllipse(box.center(), ring / 2 - width / 2, ring / 2 - width / 2);
    } else {
      painter.setPen(Qt::NoPen);
      painter.setBrush(mark);
      // The dot's radius is 15% of the side, 9 px on a 60 px square.
      painter.drawEllipse(box.center(), side * 0.15, side * 0.15);
    }
  }
}

namespace {

// File letters along the bottom strip and rank numbers along the left strip, in black; they
// take no taps.
class NotationOverlay : public QWidget {
 public:
  explicit NotationOverlay(MistakePuzzleBoard* board) : QWidget(board), _board(board) {
    // Mouse-transparent, so taps fall through to the squares beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  // `boardSide` is the span of the eight squares and `inset` is the width of the strips around
  // them, both set by placeSquares.
  void setGeometryFor(double boardSide, double inset) {
    _boardSide = boardSide;
    _inset = inset;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // Draws nothing until placeSquares has sized it.
    if (_boardSide <= 0) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::black);
    painter.setFont(UiContext::of(this)->font(10, QFont::Normal, false));
    const bool rotated = _board->rotated();
    const double cell = _boardSide / 8;
    for (int i = 0; i < 8; ++i) {
      // When rotated, the files run h to a from left to right (i = 0 gives 'h'), and the ranks run
      // 1 to 8 from the top.
      const QChar file = QLatin1Char(char(rotated ? 'h' - i : 'a' + i));
      // Each file letter is centred in a cell-wide box in the strip below the squares. Each rank
      // number is centred in the left strip, from x 0 to `inset`.
      painter.drawText(QRectF(_inset + i * cell, _inset + _boardSide, cell, _inset),
                       Qt::AlignCenter, QString(file));
      const int rank = rotated ? i + 1 : 8 - i;
      painter.drawText(QRectF(0, _inset + i * cell, _inset, cell), Qt::AlignCenter,
                       QString::number(rank));
    }
  }

 private:
  MistakePuzzleBoard* _board;
  double _boardSide = 0;
  double _inset = 0;
};

}  // namespace

MistakePuzzleBoard::MistakePuzzleBoard(MistakePuzzleSession& session, QWidget* parent)
    : QWidget(parent), _session(&session), _relief(new BoardFrameRelief(0, 0, this)) {
  setObjectName(QStringLiteral("mistake-puzzle-board"));
  // The board reads the same way in every language.
  setLayoutDirection(Qt::LeftToRight);
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // Height-for-width, together with heightForWidth returning the width, makes layouts give the
  // board a square.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  for (int tile = 0; tile < 64; ++tile)
    _squares[std::size_t(tile)] = new MistakePuzzleSquare(this, tile);
  // The relief is created before the squares, so it sits under them until placeSquares raises it.
  // Mouse transparency lets taps reach the squares under it.
  _relief->setAttribute(Qt::WA_TransparentForMouseEvents);
  _notation = new NotationOverlay(this);
  auto* shadow = new WidgetShadow(this);
  // The shadow radius of 8 matches the outer corner radius painted in paintEvent.
  shadow->setRadius(8);
  shadow->setShadows({BoxShadow{QColor::fromRgba(0x81000000), {0, 0}, 10, 0}});
  // Context `this` ends the connection when the board is destroyed.
  connect(&session, &MistakePuzzleSession::changed, this, [this] { refresh(); });
}

bool MistakePuzzleBoard::rotated() const {
  // Without a session the board is not rotated.
  return _session && _session->sideToMove() == Player::player2;
}

// Out-of-range tiles give null rather than indexing past the array.
QWidget* MistakePuzzleBoard::square(int tile) const {
  return tile >= 0 && tile < 64 ? _squares[std::size_t(tile)] : nullptr;
}

void MistakePuzzleBoard::refresh() {
  // Re-placing is needed because a change in the side to move flips the rotation, which moves
  // every square.
  placeSquares();
  for (MistakePuzzleSquare* square : _squares) square->update();
  _notation->update();
}

bool MistakePuzzleBoard::event(QEvent* event) {
  // A new board theme or piece set comes with AppModel's notification.
  if (event->type() == UiContext::changeEventType()) refresh();
  return QWidget::event(event);
}

void MistakePuzzleBoard::resizeEvent(QResizeEvent*) {
  // Only the children need placing; the board's own frame is repainted by the resize.
  placeSquares();
}

void MistakePuzzleBoard::placeSquares() {
  // Example for a 550×500 widget: side 500, frame 20, inset 22, inner 456, cell 57, left 25.
  // Column 0 then spans x 47 to 104.
  const double side = std::min(width(), height());
  const double frame = side / 25;
  const double inset = frame + 2;
  const double inner = side - 2 * inset;
  const double cell = inner / 8;
  const double left = (width() - side) / 2;
  const bool turned = rotated();
  for (int position = 0; position < 64; ++position) {
    // When rotated, display position 0 (top-left) shows tile 63, and position 63 shows tile 0.
    const int tile = turned ? 63 - position : position;
    const int column = position % 8;
    const int row = position / 8;
    // Whole pixels that meet without gaps.
    const int x0 = int(std::lround(left + inset + column * cell));
    const int y0 = int(std::lround(inset + row * cell));
    const int x1 = int(std::lround(left + inset + (column + 1) * cell));
    const int y1 = int(std::lround(inset + (row + 1) * cell));
    // One column's x1 and the next column's x0 round the same value, so neighbouring squares share
    // an edge. Widths may differ by a pixel, but nothing gaps or overlaps.
    _squares[std::size_t(tile)]->setGeometry(x0, y0, x1 - x0, y1 - y0);
  }
  // The relief spans the full board side, with a border of frame + 2, the same as the squares'
  // inset.
  _relief->setGeometryFor(side, frame + 2);
  _relief->move(int(std::lround(left)), 0);
  _relief->raise();
  // The overlay covers the whole board side so its strips fall inside the frame area. ceil keeps
  // the last pixel from being clipped.
  _notation->setGeometry(int(std::lround(left)), 0, int(std::ceil(side)), int(std::ceil(side)));
  // The cast holds because the constructor always creates `_notation` as a NotationOverlay.
  static_cast<NotationOverlay*>(_notation)->setGeometryFor(inner, inset);
  // Raised after the relief so the letters stay on top.
  _notation->raise();
}

void MistakePuzzleBoard::paintEvent(QPaintEvent*) {
  const BoardTheme& theme = boardThemeOf(this);
  // The side, frame and left values repeat placeSquares' formulas and must stay in step with them,
  // or the squares drift off the painted frame.
  const double side = std::min(width(), height());
  const double frame = side / 25;
  const double left = (width() - side) / 2;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The light-square colour as the frame, then the inner frame line around the squares.
  painter.setPen(Qt::NoPen);
  painter.setBrush(toQColor(theme.lightSquare));
  painter.drawRoundedRect(QRectF(left, 0, side, side), 8, 8);
  const QRectF innerBox(left + frame, frame, side - 2 * frame, side - 2 * frame);
  painter.setBrush(toQColor(theme.frame));
  // The theme.frame box starts at `frame`, while the squares start at frame + 2, so a 2 px band of
  // it shows around the squares.
  painter.drawRoundedRect(innerBox, 2, 2);
}

}  // namespace zorvathan
