/*
 * Shows how three pieces move from one fixed square. moveDiagramMoves computes target squares as
 * row and column pairs: rays in the piece's directions plus the eight knight leaps. MoveDiagram
 * keeps the selected piece; a tab calls select, which rebuilds the whole content with that tab
 * marked. buildContent lays out the tabs, an info panel with name, description and a two-colour
 * legend, and a MoveBoard that paints the squares as dots around the piece. When built wide, the
 * board sits beside the panel; otherwise it is stacked above it.
 */
#include "ui/screens/onboarding/move_diagram.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QVBoxLayout>
#include <array>

#include "l10n/app_localizations.h"
#include "ui/kit/layout_helpers.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/text_block.h"
#include "ui/kit/ui_signature.h"
#include "ui/screens/onboarding/onboarding_kit.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

struct PieceLesson {
  ChessPieceType type;
  const char* name;  // the same in every language
};

// This is the tab order. buildContent also looks up the shown piece's name here, so the selected
// type is expected to be one of these three.
constexpr std::array<PieceLesson, 3> kPieces = {{{ChessPieceType::amazon, "Zorvathan"},
                                                 {ChessPieceType::archbishop, "Archbishop"},
                                                 {ChessPieceType::chancellor, "Chancellor"}}};

// The board: the lesson board in its frame, the dots, and the piece on e5.
class MoveBoard : public FramedLessonBoard {
 public:
  explicit MoveBoard(ChessPieceType type)
      : FramedLessonBoard(QStringLiteral("move-diagram-board")), _type(type) {}

 private:
  void paintBoard(QPainter& painter, const QRectF& board) override {
    paintOnboardingBoard(painter, board);
    // The playing area is square, so a cell is one eighth of its width; row 0 is at the top edge.
    const double cell = board.width() / 8.0;
    const LessonMoves moves = moveDiagramMoves(_type);
    painter.setPen(Qt::NoPen);
    // Each dot is centred in its cell with a radius of 0.28 cell; with 40 px cells the dot is 22.4
    // px wide.
    const auto dot = [&](const LessonSquare& square, QRgb colour) {
      painter.setBrush(QColor::fromRgba(colour));
      painter.drawEllipse(QPointF(board.left() + (square.col + 0.5) * cell,
                                  board.top() + (square.row + 0.5) * cell),
                          0.28 * cell, 0.28 * cell);
    };
    for (const LessonSquare& square : moves.slides) dot(square, MoveDiagram::kSlideColor);
    // Leap dots are drawn after slide dots. A knight offset never lies on a straight or diagonal
    // line, so the two sets never share a square.
    for (const LessonSquare& square : moves.leaps) dot(square, MoveDiagram::kLeapColor);
    const QRectF origin(board.left() + kMoveDiagramOrigin.col * cell,
                        board.top() + kMoveDiagramOrigin.row * cell, cell, cell);
    paintLessonPiece(painter, origin, 0.82, lessonPieceTheme(this), _type, Player::player1);
  }

  ChessPieceType _type;
};

// The white piece's picture as a flat silhouette in one colour.
class PieceSilhouette : public QWidget {
 public:
  PieceSilhouette(ChessPieceType type, QColor colour, double size, QString pieceTheme)
      : _type(type), _colour(colour), _size(size), _pieceTheme(std::move(pieceTheme)) {
    setFixedSize(int(size), int(size));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // Drawn into an image at the screen's pixel ratio, so the silhouette stays sharp on
    // high-density screens while sizes stay in logical pixels.
    const double ratio = devicePixelRatioF();
    QImage image(QSize(int(_size * ratio), int(_size * ratio)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
      QPainter canvas(&image);
      canvas.setRenderHint(QPainter::Antialiasing);
      paintLessonPiece(canvas, QRectF(0, 0, _size, _size), 1.0, _pieceTheme, _type,
                       Player::player1);
      // SourceIn keeps colour only where the piece left alpha, so every pixel of the picture takes
      // _colour with its own coverage.
      canvas.setCompositionMode(QPainter::CompositionMode_SourceIn);
      canvas.fillRect(QRectF(0, 0, _size, _size), _colour);
    }
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), image);
  }

 private:
  ChessPieceType _type;
  QColor _colour;
  double _size;
  QString _pieceTheme;
};

// A dot in the legend's colour and its label.
QWidget* legendItem(QRgb colour, const QString& label, const UiContext& ui) {
  class Dot : public QWidget {
   public:
    explicit Dot(QRgb colour) : _colour(QColor::fromRgba(colour)) { setFixedSize(12, 12); }

   protected:
    void paintEvent(QPaintEvent*) override {
      QPainter painter(this);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setPen(Qt::NoPen);
      painter.setBrush(_colour);
      // The 12 px widget with a 1 px inset gives a 10 px dot.
      painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    }

   private:
    QColor _colour;
  };
  auto* item = new QWidget;
  auto* row = new QHBoxLayout(item);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  row->addWidget(new Dot(colour), 0, Qt::AlignVCenter);
  auto* text = new TextBlock(label);
  text->setTextFont(ui.font(12));
  text->setColor(secondaryTextColor(ui.theme()));
  row->addWidget(text, 1);
  return item;
}

}  // namespace

LessonMoves moveDiagramMoves(ChessPieceType type) {
  LessonMoves moves;
  std::vector<std::pair<int, int>> directions;
  // The amazon and chancellor types get the four straight directions; the amazon and archbishop
  // types get the four diagonals. Any other type gets no rays, only leaps.
  if (type == ChessPieceType::amazon || type == ChessPieceType::chancellor) {
    directions.insert(directions.end(), {{0, 1}, {0, -1}, {1, 0}, {-1, 0}});
  }
  if (type == ChessPieceType::amazon || type == ChessPieceType::archbishop) {
    directions.insert(directions.end(), {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}});
  }
  const auto onBoard = [](int row, int col) { return row >= 0 && row < 8 && col >= 0 && col < 8; };
  for (const auto& [dr, dc] : directions) {
    // Each ray starts one step from the origin, so the origin is never a target. It runs to the
    // board's edge with nothing to block it; from row 5, column 5, direction (1, 1) yields (6, 6)
    // and (7, 7).
    for (int row = kMoveDiagramOrigin.row + dr, col = kMoveDiagramOrigin.col + dc;
         onBoard(row, col); row += dr, col += dc) {
      moves.slides.push_back({row, col});
    }
  }
  constexpr std::array<std::pair<int, int>, 8> kLeaps = {
      {{2, 1}, {2, -1}, {-2, 1}, {-2, -1}, {1, 2}, {1, -2}, {-1, 2}, {-1, -2}}};
  for (const auto& [dr, dc] : kLeaps) {
    const int row = kMoveDiagramOrigin.row + dr;
    const int col = kMoveDiagramOrigin.col + dc;
    // Leaps are added for every type; only those landing on the board are kept.
    if (onBoard(row, col)) moves.leaps.push_back({row, col});
  }
  return moves;
}

MoveDiagram::MoveDiagram(QWidget* parent)
    : LessonDiagram(QStringLiteral("move-diagram"), Arrangement::wideOrNarrow, parent) {
  rebuild();
}

void MoveDiagram::select(ChessPieceType type) {
  // Selecting the piece already shown does nothing. Any other selection rebuilds everything, tabs
  // included, so the selected styling moves with it.
  if (type == _selected) return;
  _selected = type;
  rebuild();
}

void MoveDiagram::buildContent(QVBoxLayout* column) {
  const UiContext& ui = *UiContext::of(this);
  const AppLocalizations& text = ui.localizations();
  const bool phone = isPhoneViewport(this);
  column->setSpacing(16);

  const QString pieceTheme = lessonPieceTheme(this);
  // Both containers are made up front. Each tab goes into only one of them, and the empty one is
  // deleted after the loop.
  auto* tabs = new FlowRow(8, 8);
  auto* phoneTabs = new QHBoxLayout;
  phoneTabs->setSpacing(8);
  for (const PieceLesson& piece : kPieces) {
    const bool selected = piece.type == _selected;
    auto* face = new QWidget;
    auto* row = new QHBoxLayout(face);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new PieceSilhouette(piece.type, onboardingChoiceLabelColor(this, selected),
                                       phone ? 32 : 26, pieceTheme));
    if (!phone) {
      row->addWidget(onboardingChoiceLabel(QString::fromLatin1(piece.name), selected, 14, this));
    }
    const ChessPieceType type = piece.type;
    auto* tab = new OnboardingChoiceFace(face, selected, 14, QMargins(12, 7, 14, 7),
                                         [this, type] { select(type); });
    tab->setObjectName(QStringLiteral("move-diagram-tab-") +
                       QString::fromStdString(pieceTypeToString(type)));
    tab->setAccessibleName(QString::fromLatin1(piece.name));
    if (phone) {
      // Equal stretch makes the three phone tabs share the row evenly.
      phoneTabs->addWidget(tab, 1);
    } else {
      tab->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
      tabs->addWidget(tab);
    }
  }
  if (phone) {
    delete tabs;
    column->addLayout(phoneTabs);
  } else {
    delete phoneTabs;
    column->addWidget(tabs);
  }

  const PieceLesson& shown =
      *std::find_if(kPieces.begin(), kPieces.end(), [&](const PieceLesson& p) {
        return p.type == _selected;
      });
  // The Zorvathan texts are the default; the other two pieces replace both the description and the
  // slide legend.
  QString description = text.onboardingPieceZorvathan();
  QString slideLegend = text.onboardingPieceQueenMoves();
  if (_selected == ChessPieceType::archbishop) {
    description = text.onboardingPieceArchbishop();
    slideLegend = text.onboardingPieceBishopMoves();
  } else if (_selected == ChessPieceType::chancellor) {
    description = text.onboardingPieceChancellor();
    slideLegend = text.onboardingPieceRookMoves();
  }
  auto* panel = new LessonTintPanel;
  panel->setObjectName(QStringLiteral("move-diagram-info"));
  auto* info = new QVBoxLayout(panel);
  info->setContentsMargins(16, 14, 16, 14);
  info->setSpacing(10);
  auto* name = new TextBlock(QString::fromLatin1(shown.name));
  name->setTextFont(ui.font(18, QFont::Bold));
  name->setColor(primaryTextColor(ui.theme()));
  info->addWidget(name);
  auto* body = new TextBlock(description);
  body->setTextFont(ui.font(14));
  body->setColor(secondaryTextColor(ui.theme()));
  info->addWidget(body);
  info->addWidget(legendItem(0x9932AA46, slideLegend, ui));
  info->addWidget(legendItem(kLeapColor, text.onboardingPieceKnightLeaps(), ui));
  // The stretch keeps the text at the top when the panel is taller than its content, as it is
  // beside the board.
  info->addStretch(1);

  auto* board = new MoveBoard(_selected);
  // builtWide was set by rebuild from the width at that moment. When wide, the board is fixed at
  // 300 px beside the panel; when narrow, the board sits above the panel, square at full width.
  if (builtWide()) {
    auto* row = new QHBoxLayout;
    row->setSpacing(20);
    board->setFixedSize(300, 300);
    row->addWidget(board, 0, Qt::AlignTop);
    row->addWidget(panel, 1);
    column->addLayout(row);
  } else {
    column->addWidget(board);
    column->addWidget(panel);
  }
}

}  // namespace zorvathan
