/*
 * Plays a one-rank castling demonstration for either side. CastlingDiagram owns a
 * QVariantAnimation that runs from 0 to 1 over kDurationMs; each value is stored in _progress and
 * repaints the strip. The strip keeps no state of its own. On each paint it reads the diagram's
 * side and progress, turns progress into opacities and an eased move fraction through
 * castlingFrameAt, and places the king and rook with castlingPieceLeft. A tap on the strip
 * restarts the run, a side change stops it and rebuilds the card, and a finished run snaps back to
 * progress 0.
 */
#include "ui/screens/onboarding/castling_diagram.h"

#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <algorithm>

#include "core/game/app_model.h"
#include "l10n/app_localizations.h"
#include "ui/kit/game_face.h"
#include "ui/kit/game_segmented_control.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/text_block.h"
#include "ui/screens/onboarding/onboarding_kit.h"
#include "ui/shell/app_shell.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

namespace {

// A linear ramp that is 0 up to t = from and 1 from t = from + length; for example fadeIn(0.65,
// 0.58, 0.14) = 0.07 / 0.14 = 0.5.
double fadeIn(double t, double from, double length) {
  return std::clamp((t - from) / length, 0.0, 1.0);
}

// Built once on first use and shared by every frame; its single segment ends at (1, 1), so
// valueForProgress maps 0 to 0 and 1 to 1.
const QEasingCurve& moveCurve() {
  // The cubic ease-in-out: control points (0.645, 0.045) and (0.355, 1).
  static const QEasingCurve curve = [] {
    QEasingCurve c(QEasingCurve::BezierSpline);
    c.addCubicBezierSegment(QPointF(0.645, 0.045), QPointF(0.355, 1.0), QPointF(1.0, 1.0));
    return c;
  }();
  return curve;
}

// One square's highlight: the fill at 38 % and a 2 px border at 82 %, at the given opacity.
void paintSquareOverlay(QPainter& painter, double left, double square, double opacity, QRgb fill,
                        QRgb border) {
  // Clamped first so callers can pass raw 1 - ramp values; at zero nothing is drawn and the
  // painter state is left untouched.
  opacity = std::clamp(opacity, 0.0, 1.0);
  if (opacity <= 0) return;
  painter.save();
  painter.setOpacity(opacity);
  const QRectF box(left, 0, square, square);
  painter.fillRect(box, withAlpha(QColor::fromRgba(fill), 0.38));
  painter.setPen(QPen(withAlpha(QColor::fromRgba(border), 0.82), 2));
  painter.setBrush(Qt::NoBrush);
  // Inset by 1 px so the 2 px pen, which is centred on the path, stays inside the square.
  painter.drawRect(box.adjusted(1, 1, -1, -1));
  painter.restore();
}

// The rank with its pieces; a press anywhere plays the move.
class CastlingStrip : public QWidget {
 public:
  explicit CastlingStrip(CastlingDiagram& diagram) : _diagram(diagram) {
    setObjectName(QStringLiteral("castling-demo-board"));
    setSizePolicy(heightFollowsWidthPolicy());
    setCursor(Qt::PointingHandCursor);
  }
  bool hasHeightForWidth() const override { return true; }
  // One square tall: the capped width split into eight files.
  int heightForWidth(int width) const override {
    return int(onboardingDesktopCappedWidth(width, 976) / 8.0);
  }
  QSize sizeHint() const override { return {480, 60}; }

 protected:
  // Accepted so the press goes no further; the run restarts from its beginning even in the middle
  // of an animation.
  void mousePressEvent(QMouseEvent* event) override {
    event->accept();
    _diagram.playAnimation();
  }

  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Always left to right, like a board.
    const double w = onboardingDesktopCappedWidth(width(), 976);
    const double s = w / 8.0;
    // The white king's own rank, the first: a1 is dark.
    paintOnboardingBoardRow(painter, QRectF(0, 0, w, s), 7);
    // Both are read afresh on every paint, so the picture follows the diagram's current side and
    // progress.
    const CastlingData data = castlingDataFor(_diagram.side());
    const CastlingFrame frame = castlingFrameAt(_diagram.progress());
    // The king's square is yellow and fades out as the pieces start to move; the rook's square is
    // green and lights up as the target before the move.
    paintSquareOverlay(painter, data.kingFrom * s, s, frame.kingSquareOpacity, 0xFFF2C94C,
                       0xFFFFE082);
    paintSquareOverlay(painter, data.rookFrom * s, s, frame.targetOpacity, 0xFF43A047, 0xFFB9F6CA);
    const QString pieceTheme = lessonPieceTheme(this);
    const auto piece = [&](ChessPieceType type, int from, int to) {
      const double left = castlingPieceLeft(from, to, frame.moveProgress, s);
      // paintLessonPiece centres in a square; the piece's box starts 0.09 s into it.
      paintLessonPiece(painter, QRectF(left - 0.09 * s, 0, s, s), 0.82, pieceTheme, type,
                       Player::player1);
    };
    // The rook is drawn after the king, so it paints over the king wherever their boxes overlap
    // during the move.
    piece(ChessPieceType::king, data.kingFrom, data.kingTo);
    piece(ChessPieceType::rook, data.rookFrom, data.rookTo);
    const double dotOpacity = std::clamp(frame.hintDotOpacity, 0.0, 1.0);
    if (dotOpacity > 0) {
      // Without an app model, the onboarding board theme supplies the hint colour.
      const AppModel* model = appModelOf(this);
      const BoardTheme& boardTheme = model ? model->boardTheme() : onboardingBoardTheme();
      painter.setOpacity(dotOpacity);
      painter.setPen(Qt::NoPen);
      painter.setBrush(toQColor(boardTheme.moveHint));
      painter.drawEllipse(QPointF((data.rookFrom + 0.5) * s, s / 2), 0.2 * s, 0.2 * s);
    }
  }

 private:
  CastlingDiagram& _diagram;
};

}  // namespace

// Kingside: king from file 4 to 6 (e to g), rook from 7 to 5 (h to f). Queenside: king from 4 to 2
// (e to c), rook from 0 to 3 (a to d).
CastlingData castlingDataFor(CastlingSide side) {
  return side == CastlingSide::kingSide ? CastlingData{4, 6, 7, 5} : CastlingData{4, 2, 0, 3};
}

// The timeline in fractions of the 2600 ms run. The hint dot fades over 0.44–0.58, the target
// fades in over 0.32–0.44 and holds, the pieces move over 0.58–0.92 while the king's square fades
// by 0.72, and the target fades out over 0.72–0.92. At t = 0.82 the target opacity is 1 - 0.10 /
// 0.2 = 0.5.
CastlingFrame castlingFrameAt(double t) {
  CastlingFrame frame{};
  frame.kingSquareOpacity = 1.0 - fadeIn(t, 0.58, 0.14);
  if (t < 0.72) {
    frame.targetOpacity = fadeIn(t, 0.32, 0.12);
  } else {
    frame.targetOpacity = 1.0 - fadeIn(t, 0.72, 0.2);
  }
  frame.hintDotOpacity = 1.0 - fadeIn(t, 0.44, 0.14);
  if (t < 0.58) {
    frame.moveProgress = 0.0;
  } else if (t < 0.92) {
    // The move span of 0.34 is rescaled to 0..1 before easing; t = 0.75 feeds (0.75 - 0.58) / 0.34
    // = 0.5 to the curve.
    frame.moveProgress = moveCurve().valueForProgress((t - 0.58) / 0.34);
  } else {
    frame.moveProgress = 1.0;
  }
  return frame;
}

double castlingPieceLeft(int from, int to, double progress, double square) {
  return (from + (to - from) * progress) * square + 0.09 * square;
}

CastlingDiagram::CastlingDiagram(QWidget* parent)
    : LessonDiagram(QStringLiteral("castling-diagram"), Arrangement::single, parent),
      _animation(new QVariantAnimation(this)) {
  _animation->setDuration(kDurationMs);
  _animation->setStartValue(0.0);
  _animation->setEndValue(1.0);
  connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    _progress = value.toDouble();
    // _strip is null until the first buildContent; after each rebuild it points at the new strip.
    if (_strip) _strip->update();
  });
  // Back to the starting position as soon as a run ends; it plays again only on a tap.
  connect(_animation, &QVariantAnimation::finished, this, [this] {
    _progress = 0.0;
    if (_strip) _strip->update();
  });
  rebuild();
}

bool CastlingDiagram::isRunning() const {
  return _animation->state() == QAbstractAnimation::Running;
}

// Stopping and zeroing the progress before the rebuild makes the new strip first paint the
// starting position; the rebuild also recreates the segmented control with the new side selected.
void CastlingDiagram::setSide(CastlingSide side) {
  if (side == _side) return;
  _side = side;
  _animation->stop();
  _progress = 0.0;
  rebuild();
}

// Stopping first makes start() begin again from the start value; zeroing the progress covers any
// paint that comes before the first valueChanged.
void CastlingDiagram::playAnimation() {
  _animation->stop();
  _progress = 0.0;
  _animation->start();
}

void CastlingDiagram::buildContent(QVBoxLayout* outer) {
  const UiContext& ui = *UiContext::of(this);
  const AppLocalizations& text = ui.localizations();
  auto* panel = new LessonTintPanel;
  outer->addWidget(panel);
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(16, 14, 16, 16);
  column->setSpacing(12);
  auto* title = new TextBlock(text.onboardingCastlingTitle());
  title->setTextFont(ui.font(16, QFont::Bold));
  title->setColor(primaryTextColor(ui.theme()));
  column->addWidget(title);

  auto* segments = new GameSegmentedControl(
      {{QVariant(int(CastlingSide::kingSide)), text.onboardingCastlingKingside()},
       {QVariant(int(CastlingSide::queenSide)), text.onboardingCastlingQueenside()}},
      QVariant(int(_side)),
      [this](const QVariant& value) {
        // An invalid value leaves the side unchanged.
        if (!value.isValid()) return;
        setSide(CastlingSide(value.toInt()));
      });
  segments->setObjectName(QStringLiteral("castling-side"));
  // The well has a fixed size, so the segmented control keeps its natural width at the leading
  // edge instead of stretching.
  auto* well = new GameWell(12);
  well->setChild(segments);
  well->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  column->addWidget(well, 0, Qt::AlignLeading);

  auto* body = new TextBlock(text.onboardingCastlingBody());
  body->setTextFont(ui.font(14));
  body->setColor(secondaryTextColor(ui.theme()));
  column->addWidget(body);

  _strip = new CastlingStrip(*this);
  column->addWidget(_strip);
}

}  // namespace zorvathan
