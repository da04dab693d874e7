#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <QStringList>
#include <QSizePolicy>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/settings/board_themes.h"
#include "rules/chess_piece.h"
#include "rules/player.h"

class QPainter;
class QVBoxLayout;

namespace zorvathan {

class TextBlock;

// The content width of the tutorial's lessons: capped at `maxWidth` only once the space is wider
// than a phone column (500).
double onboardingDesktopCappedWidth(double available, double maxWidth = 720);
// For views whose height follows their width. Not fixed vertically: a fixed policy would cap
// the height at the size hint's, whatever the width asks for.
QSizePolicy heightFollowsWidthPolicy();

// Every lesson board is this wooden board, whatever board theme the user chose.
const BoardTheme& onboardingBoardTheme();
// Light when row + col is even, so the top-left square is light.
QColor onboardingBoardTileColor(int row, int col);
QColor onboardingBoardFrameColor();

using SquareOverlay = std::function<std::optional<QColor>(int row, int col)>;
// The 8 x 8 lesson board in `box`, rows from the top and columns from the left in every reading
// direction, with an optional colour over each square.
void paintOnboardingBoard(QPainter& painter, const QRectF& box, const SquareOverlay& overlay = {});
// The squares of one row of the lesson board, left to right, in `box` (eight squares wide).
void paintOnboardingBoardRow(QPainter& painter, const QRectF& box, int row);
// The piece picture of the user's piece set, `scale` of the square and centred in it.
void paintLessonPiece(QPainter& painter, const QRectF& square, double scale,
                      const QString& pieceTheme, ChessPieceType type, Player side);
// The piece set the lessons draw with: the user's.
QString lessonPieceTheme(const QWidget* widget);

// A choice face: raised in the palette's tab colour when selected, else a well.
void paintOnboardingChoiceFace(QPainter& painter, const QRectF& box, bool selected, double radius,
                               const QWidget* context);
// A readable label on a choice face, preferring white as the light choice.
QColor onboardingChoiceLabelColor(const QWidget* context, bool selected);

// The faint panel tint behind a lesson's information, optionally with a faint white border.
class LessonTintPanel : public QWidget {
 public:
  explicit LessonTintPanel(bool bordered = false, QWidget* parent = nullptr)
      : QWidget(parent), _bordered(bordered) {}

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool _bordered;
};

// The raised card that holds a tutorial page or the side navigation.
class OnboardingCard : public QWidget {
  Q_OBJECT

 public:
  explicit OnboardingCard(QWidget* child, int padding = 16, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A bullet line: an accent dot, then the wrapping text.
class OnboardingPoint : public QWidget {
  Q_OBJECT

 public:
  explicit OnboardingPoint(const QString& text, QWidget* parent = nullptr);

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void refresh();
  TextBlock* _text;
};

// A titled list of points on the faint panel tint.
class InfoPanel : public LessonTintPanel {
  Q_OBJECT

 public:
  InfoPanel(const QString& title, const QStringList& points, QWidget* parent = nullptr);

 protected:
  bool event(QEvent* event) override;

 private:
  void refresh();
  TextBlock* _title;
};

// A label in a rounded sunken pill.
class FeatureChip : public QWidget {
  Q_OBJECT

 public:
  explicit FeatureChip(const QString& label, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont labelFont() const;
  QString _label;
};

// A pressable face around one child: raised when selected, sunken otherwise.
class OnboardingChoiceFace : public QAbstractButton {
  Q_OBJECT

 public:
  OnboardingChoiceFace(QWidget* child, bool selected, double radius, QMargins padding,
                       std::function<void()> onTap, QWidget* parent = nullptr);

  bool isSelected() const { return _selected; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool _selected;
  double _radius;
  QVBoxLayout* _layout;
};

// A label on a choice face, in the face's label colour.
TextBlock* onboardingChoiceLabel(const QString& text, bool selected, double size,
                                 const QWidget* context, bool boldWhenSelected = true);

// The lessons' forward (gold, chevron after) and backward (light gold, chevron before) button.
// Without onPressed it is disabled.
QWidget* makeOnboardingNavButton(const QString& label, std::function<void()> onPressed,
                                 bool primary);

// An inert picture of an app button in the lessons' mock screens.
class OnboardingMockButton : public QWidget {
  Q_OBJECT

 public:
  OnboardingMockButton(const QString& label, bool enabled, QWidget* parent = nullptr);
  bool isMockEnabled() const { return _enabled; }
  const QString& label() const { return _label; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString _label;
  bool _enabled;
};

// A numbered step tab; compact ones show the number only.
QAbstractButton* makeOnboardingStepTab(int index, const QString& label, bool selected,
                                       std::function<void()> onTap, bool compact,
                                       const QWidget* context);

// A pill with a status glyph and a label: "ok" green ✓, "bad" red ✗, anything else blue ℹ.
class OnboardingStepBadge : public QWidget {
  Q_OBJECT

 public:
  OnboardingStepBadge(const QString& kind, const QString& label, QWidget* parent = nullptr);
  static QColor statusColor(const QString& kind, bool lightTheme);
  static QString glyph(const QString& kind);
  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QFont labelFont() const;
  QString _kind;
  QString _label;
};

// Lays children out left to right and wraps them onto new lines.
class FlowRow : public QWidget {
  Q_OBJECT

 public:
  FlowRow(int spacing, int lineSpacing, QWidget* parent = nullptr);
  void addWidget(QWidget* child);
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  int arrange(int width, bool apply) const;
  QList<QWidget*> _children;
  int _spacing;
  int _lineSpacing;
};

}  // namespace zorvathan
