#pragma once

#include <QColor>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <optional>
#include <vector>

#include "core/settings/app_themes.h"
#include "rules/chess_piece.h"
#include "rules/player.h"

class QSvgRenderer;

namespace zorvathan {

class AppModel;
class ScreenHeader;
class PlayerEvaluationLine;
class TimerService;

// The compact status that titles the game screen: the side to move or the engine's activity
// during play, the shortened result at the end.
QString gameStatusLabel(const QWidget* context, const AppModel& model);
// "You", "AI" or nothing, by game mode and the user's side.
QString playerRole(const QWidget* context, const AppModel& model, Player side);
// 1:05:09, 5:07, 0:45; whole units, truncated.
QString durationToClockText(std::chrono::microseconds remaining);

// What one player's label shows besides the name: captured pieces, material lead, rules badge.
struct PlayerBadges {
  int materialAdvantage = 0;
  // None without a board.
  std::optional<std::vector<ChessPiece>> captured;
  QString pieceTheme;
  QColor lightColor = QColor::fromRgba(0xFFE9E3D6);
  QColor darkColor = QColor::fromRgba(0xFF26282C);
  // None: no rules badge (both sides play by the same rules).
  std::optional<bool> variantRules;

  static PlayerBadges of(const AppModel& model, Player side);
  friend bool operator==(const PlayerBadges&, const PlayerBadges&) = default;
};

// Whether the player's label shows the evaluation line, and from whose side.
struct PlayerEvaluation {
  bool isPerspectiveSide = false;
};
std::optional<PlayerEvaluation> evaluationFor(const AppModel& model, Player side);

// The wide top bar: the status as title, the back chevron opening the exit dialog, the desktop
// top actions.
class ChessViewDesktopGameTopBar : public QWidget {
  Q_OBJECT

 public:
  ChessViewDesktopGameTopBar(AppModel& model, double boardSide, QWidget* parent = nullptr);
  void setBoardSide(double side);
  ScreenHeader* header() const { return _header; }

 private:
  void _refresh();

  AppModel& _model;
  ScreenHeader* _header;
  double _boardSide;
};

// The narrow top bar: the status, the back chevron, and the share and exit actions.
class ChessViewMobileGameTopBar : public QWidget {
  Q_OBJECT

 public:
  explicit ChessViewMobileGameTopBar(AppModel& model, QWidget* parent = nullptr);
  ScreenHeader* header() const { return _header; }

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _rebuild();
  void _refresh();

  AppModel& _model;
  ScreenHeader* _header = nullptr;
  std::optional<bool> _builtForPhone;
};

// The clock of a label; repaints on every tick.
class InlinePlayerTimer : public QWidget {
  Q_OBJECT

 public:
  InlinePlayerTimer(TimerService& timers, Player side, QWidget* parent = nullptr);
  void setStyle(const QColor& color, double fontSize);
  QString text() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  TimerService& _timers;
  Player _side;
  QColor _color;
  double _fontSize = 12;
};

// "+N" after the name of the side that is ahead; flashes when the lead changes.
class MaterialAdvantageBadge : public QWidget {
  Q_OBJECT

 public:
  explicit MaterialAdvantageBadge(QWidget* parent = nullptr);
  void setValues(int advantage, double gap, const QColor& color, const QColor& flashColor,
                 double fontSize);
  int advantage() const { return _advantage; }
  bool flashing() const { return _flash.state() == QAbstractAnimation::Running; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int _advantage = 0;
  double _gap = 8;
  QColor _color;
  QColor _flashColor;
  double _fontSize = 12;
  double _value = 1.0;
  QVariantAnimation _flash;
  QWidget* _text;
};

// The classic or variant icon before a name; a tap shows what the rules mean.
class RulesBadge : public QWidget {
  Q_OBJECT

 public:
  explicit RulesBadge(QWidget* parent = nullptr);
  void setValues(bool variant, const QColor& color, double size);
  bool variant() const { return _variant; }
  QString tooltipText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool _variant = false;
  QColor _color;
  double _size = 16;
};

// The chip of the pieces a player captured, equal pieces overlapping.
class CapturedPieces : public QWidget {
  Q_OBJECT

 public:
  explicit CapturedPieces(QWidget* parent = nullptr);
  void setValues(const std::vector<ChessPiece>& pieces, const QString& pieceTheme,
                 const QColor& light, const QColor& dark, double size);
  const std::vector<ChessPiece>& pieces() const { return _pieces; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<ChessPiece> _pieces;
  QString _pieceTheme;
  QColor _light;
  QColor _dark;
  double _size = 17;
  QWidget* _chip;
};

// One player's label: name and role, rules badge, material lead and clock on one line, then the
// evaluation line and the captured pieces. The side to move is highlighted in gold.
class PlayerInlineLabel : public QWidget {
  Q_OBJECT

 public:
  PlayerInlineLabel(AppModel& model, Player side, QWidget* parent = nullptr);
  void refresh();
  bool active() const { return _active; }
  QString nameText() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void _layoutContent();
  double _fontSize() const;
  QColor _textColor() const;

  AppModel& _model;
  Player _side;
  bool _active = false;
  double _highlight = 0.0;  // 0 inactive .. 1 active, animated
  QVariantAnimation _highlightAnimation;
  RulesBadge* _rules;
  QWidget* _name;
  MaterialAdvantageBadge* _material;
  InlinePlayerTimer* _timer;
  PlayerEvaluationLine* _evaluation;
  CapturedPieces* _captured;
  QString _nameText;
  double _nameScale = 1.0;
};

// The two labels, White first, in a panel (wide sidebar) or a row (phone layout).
class ChessViewPlayersInfoPanel : public QWidget {
  Q_OBJECT

 public:
  ChessViewPlayersInfoPanel(AppModel& model, bool row, QWidget* parent = nullptr);
  PlayerInlineLabel* label(Player side) const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _refresh();
  QMarginsF _margins() const;

  AppModel& _model;
  bool _row;
  PlayerInlineLabel* _white;
  PlayerInlineLabel* _black;
};

}  // namespace zorvathan
