#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class QHBoxLayout;

namespace zorvathan {

class AppModel;
class GameController;
class ModelRefresh;
class StyledRunsLabel;

// The line switch: an optional "Branch" label, "‹", "2/3", "›". The arrows step through the
// lines and wrap around at both ends. Written left to right in every language.
class VariationSwitch : public QWidget {
  Q_OBJECT

 public:
  explicit VariationSwitch(QWidget* parent = nullptr);

  // index is 0-based, count at least 1.
  void setLines(int index, int count);
  void setHeight(double height);
  void setShowLabel(bool show);
  // Called with the line to show.
  void setOnSelect(std::function<void(int)> onSelect) { _onSelect = std::move(onSelect); }

  int index() const { return _index; }
  int count() const { return _count; }
  double switchHeight() const { return _height; }
  bool showsLabel() const { return _showLabel; }

  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;

 private:
  void _refresh();
  void _select(int index);

  int _index = 0;
  int _count = 1;
  double _height = 30.0;
  bool _showLabel = false;
  std::function<void(int)> _onSelect;
  QHBoxLayout* _row;
  StyledRunsLabel* _label;
  StyledRunsLabel* _previous;
  StyledRunsLabel* _counter;
  StyledRunsLabel* _next;
};

// The switch bound to AppModel's running game: it shows the controller's lines and switches
// them with the controller, following every new game.
class VariationBar : public QWidget {
  Q_OBJECT

 public:
  VariationBar(AppModel& appModel, double height, bool showLabel, QWidget* parent = nullptr);
  explicit VariationBar(AppModel& appModel, QWidget* parent = nullptr)
      : VariationBar(appModel, 30.0, true, parent) {}

  void setHeight(double height);
  void setShowLabel(bool show);
  VariationSwitch* variationSwitch() const { return _switch; }

  QSize sizeHint() const override;

 private:
  void _refresh();

  AppModel& _appModel;
  QPointer<GameController> _controller;
  VariationSwitch* _switch;
  ModelRefresh* _followModel = nullptr;
};

}  // namespace zorvathan
