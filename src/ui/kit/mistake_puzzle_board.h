#pragma once

#include <QPointer>
#include <QWidget>
#include <array>

class QPainter;

namespace zorvathan {

struct ChessPiece;
struct BoardTheme;

// A piece picture of the piece set `pieceTheme` drawn into `box`.
void drawPiecePicture(QPainter& painter, const QRectF& box, const QString& pieceTheme,
                      const ChessPiece& piece);
// The piece set of the preferences of the application the widget lives in.
QString pieceThemeFor(const QWidget* widget);
// The board theme of those preferences; the first theme outside an application shell.
const BoardTheme& boardThemeFor(const QWidget* widget);
// A square's colour and, for a theme with a picture, its part of the picture (0 = a8).
void drawBoardSquare(QPainter& painter, const QRectF& box, const BoardTheme& theme, int tile);

class MistakePuzzleSession;
class BoardFrameRelief;
class MistakePuzzleSquare;

// The puzzle's board: the session's position in the board theme of the preferences, framed,
// with file and rank letters, turned so that the side to move plays up the screen. Squares take
// taps and hand them to the session, which decides what they do.
class MistakePuzzleBoard : public QWidget {
  Q_OBJECT

 public:
  explicit MistakePuzzleBoard(MistakePuzzleSession& session, QWidget* parent = nullptr);

  // Black to move: tile 63 - i is drawn at display position i.
  bool rotated() const;
  // The square that shows `tile`.
  QWidget* square(int tile) const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return width; }
  QSize sizeHint() const override { return {480, 480}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  friend class MistakePuzzleSquare;
  void refresh();
  void placeSquares();

  QPointer<MistakePuzzleSession> _session;
  std::array<MistakePuzzleSquare*, 64> _squares{};
  BoardFrameRelief* _relief;
  QWidget* _notation;
};

}  // namespace zorvathan
