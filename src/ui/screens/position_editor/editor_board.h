#pragma once

#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <optional>

namespace zorvathan {

class PositionEditorModel;
class BoardFrameRelief;

// The editor's square board: the model's 64 squares in the board theme of the preferences,
// framed, with file and rank letters. A tap applies the selected palette item; in free
// placement a piece is dragged to another square. A formation setup shows only the army being
// set up and greys the other half. Non-interactive boards (previews, the review stage) take no
// input and grey nothing. Laid out left to right in every language.
class EditorBoard : public QWidget {
  Q_OBJECT

 public:
  EditorBoard(PositionEditorModel& model, double maxSize, bool alignTop, bool rotated,
              bool interactive, QWidget* parent = nullptr);

  bool rotated() const { return _rotated; }
  bool interactive() const { return _interactive; }
  // The model square shown by display cell `cell` (0 = top left).
  int squareOfCell(int cell) const { return _rotated ? 63 - cell : cell; }
  // Where square `tile` is drawn, in the board's coordinates.
  QRectF squareRect(int tile) const;
  // The square is drawn greyed (outside the placement area of a formation setup).
  bool isDimmed(int tile) const;
  // The square shows its piece (the other army of a formation setup is not drawn).
  bool showsPiece(int tile) const;
  std::optional<int> dragSource() const { return _dragSource; }

  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  struct Geometry {
    QRectF board;   // the whole framed board
    QRectF grid;    // the 64 squares
    double frame = 0;
    double cell = 0;
    double piece = 0;
  };
  Geometry _geometry() const;
  std::optional<int> _tileAt(QPointF position) const;
  QPointF _clampToGrid(QPointF position) const;
  void _endDrag();

  QPointer<PositionEditorModel> _model;
  double _maxSize;
  bool _alignTop;
  bool _rotated;
  bool _interactive;
  BoardFrameRelief* _relief;
  std::optional<int> _pressedTile;
  std::optional<int> _dragSource;
  std::optional<QPointF> _dragPosition;
};

}  // namespace zorvathan
