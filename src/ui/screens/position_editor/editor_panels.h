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

// One palette piece: its picture, its name (not in the phone grid) and its army weight, on the
// colour of the board square it stands out on. The name is always its tooltip and accessible
// name, so a picture alone still says which piece it is.
class EditorPaletteButton : public QAbstractButton {
  Q_OBJECT

 public:
  EditorPaletteButton(const EditorPaletteItem& item, bool selected, bool gridStyle, bool compact,
                      QString name, QWidget* parent = nullptr);
  bool isSelected() const { return _selected; }
  // Whether the name fits beside the weight on one line at this width, in the usual font.
  bool nameFitsBesideWeight(int width) const;
  // The name above the weight instead, for a palette where some name does not fit beside it.
  void setStacked(bool stacked);
  bool isStacked() const { return _stacked; }
  // The name as drawn: whole, in a smaller font where it needs one, elided only where even the
  // smallest does not fit. Empty in the phone grid, which shows pictures only.
  QString shownName() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct NameLayout {
    QRectF nameBox;
    QRectF weightBox;
    QFont nameFont;
    QString name;
  };
  NameLayout _nameLayout() const;
  double _pictureSide() const;

  EditorPaletteItem _item;
  bool _selected;
  bool _grid;
  bool _compact;
  bool _stacked = false;
  QString _name;
};

// The palette side's eight pieces with their army weights: a two-column list, or on a phone a
// grid of four per row showing the weight only. A tap selects the piece for the board. When one
// name does not fit beside its weight, every button puts its name above its weight.
class EditorPalette : public QWidget {
  Q_OBJECT

 public:
  EditorPalette(PositionEditorModel& model, bool compact, bool phoneGrid,
                QWidget* parent = nullptr);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QList<EditorPaletteButton*> _buttons;
  bool _phoneGrid;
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
