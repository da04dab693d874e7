#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

#include "core/editor/position_editor_model.h"

namespace zorvathan {

class AppLocalizations;

// One choice of a two-choice row: a flat button filled with the palette's tab colour when
// selected, its label dimmed when disabled.
class EditorChoiceButton : public QAbstractButton {
  Q_OBJECT

 public:
  EditorChoiceButton(const QString& label, bool selected, bool enabled, double height,
                     std::function<void()> onPressed, QWidget* parent = nullptr);
  bool isSelected() const { return _selected; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool _selected;
  double _height;
};

struct EditorChoice {
  QString label;
  QString key;
  bool selected = false;
  bool enabled = true;
  std::function<void()> onPressed;
};

// A semi-bold label before its choices, 84 wide and 8 apart: the side to move, the engine's
// side, classic or variant rules.
class EditorChoiceRow : public QWidget {
  Q_OBJECT

 public:
  EditorChoiceRow(const QString& label, double fontSize, const std::vector<EditorChoice>& choices,
                  QWidget* parent = nullptr);
};

// The palette side's eight pieces with their army weights: a two-column list, or on a phone a
// grid of four per row showing the weight only. A tap selects the piece for the board.
class EditorPalette : public QWidget {
  Q_OBJECT

 public:
  EditorPalette(PositionEditorModel& model, bool compact, bool phoneGrid,
                QWidget* parent = nullptr);
};

// How much of the 39-point budget the palette side has used (both sides at the review stage),
// as "used/39" and a bar: green at 39, blue below, red above.
class ArmyWeightSummary : public QWidget {
  Q_OBJECT

 public:
  ArmyWeightSummary(PositionEditorModel& model, bool compact, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {120, sizeHint().height()}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<Player> _sides() const;
  QPointer<PositionEditorModel> _model;
  bool _compact;
};

// Free placement: classic or variant rules for the palette side; classic is disabled while the
// side owns a compound piece. Below, the hint of the current choice.
class EditorSideRulesCard : public QWidget {
  Q_OBJECT

 public:
  EditorSideRulesCard(PositionEditorModel& model, bool compact, QWidget* parent = nullptr);
};

// The review stage: the side to move and, in a game against the engine, the engine's side.
class PositionEditorReviewPanel : public QWidget {
  Q_OBJECT

 public:
  PositionEditorReviewPanel(PositionEditorModel& model, bool compact, bool showAiSide,
                            QWidget* parent = nullptr);
};

// The localized name of a palette piece.
QString editorPieceLabel(const AppLocalizations& texts, ChessPieceType type);

// The editor and its presets library put their panes side by side only where a window of this
// width leaves room for a board beside them; narrower windows get the phone arrangement.
bool editorUsesWideArrangement(const QWidget* screen, int width);

}  // namespace zorvathan
