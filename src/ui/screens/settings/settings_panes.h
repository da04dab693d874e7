#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace zorvathan {

class AppModel;
class GameSegmentedControl;
class TextBlock;
class ThemePicker;

// A titled block of the settings screen: the title in small capitals, then a rounded panel
// around the content.
class SettingsSection : public QWidget {
  Q_OBJECT

 public:
  SettingsSection(std::function<QString()> title, QWidget* content, QWidget* parent = nullptr);

 protected:
  bool event(QEvent* event) override;

 private:
  void refresh();

  std::function<QString()> _title;
  TextBlock* _heading;
  QWidget* _panel;
};

// The Quick Select pane: UI, board or pieces chosen in a segmented control, with that segment's
// picker below. Every new pane starts on the UI segment.
class QuickSelectBlock : public QWidget {
  Q_OBJECT

 public:
  enum class Segment { ui, board, pieces };

  explicit QuickSelectBlock(AppModel& appModel, QWidget* parent = nullptr);

  Segment segment() const { return _segment; }
  void select(Segment segment);
  ThemePicker* picker() const { return _picker; }
  GameSegmentedControl* segments() const { return _segments; }

 protected:
  bool event(QEvent* event) override;

 private:
  void buildSegments();
  QStringList labels() const;

  QPointer<AppModel> _appModel;
  QStringList _labels;
  Segment _segment = Segment::ui;
  QVBoxLayout* _layout;
  QWidget* _well;
  GameSegmentedControl* _segments = nullptr;
  ThemePicker* _picker = nullptr;
};

// An on/off switch painted in the theme's colours.
class SettingsSwitch : public QAbstractButton {
  Q_OBJECT

 public:
  explicit SettingsSwitch(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {46, 26}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// One switch row: title and subtitle, the switch at the end, a divider below unless it is the
// last row.
class ToggleRow : public QWidget {
  Q_OBJECT

 public:
  ToggleRow(std::function<void(bool)> onChanged, bool showDivider, QWidget* parent = nullptr);

  void setTexts(const QString& title, const QString& subtitle);
  void setValue(bool value);
  bool value() const;
  bool showsDivider() const { return _showDivider; }
  SettingsSwitch* toggle() const { return _switch; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void refresh();

  TextBlock* _title;
  TextBlock* _subtitle;
  SettingsSwitch* _switch;
  bool _showDivider;
};

// The six switches of play, engine, screen and sound, shown from the preferences.
class Toggles : public QWidget {
  Q_OBJECT

 public:
  explicit Toggles(AppModel& appModel, QWidget* parent = nullptr);
  const QList<ToggleRow*>& rows() const { return _rows; }

 protected:
  bool event(QEvent* event) override;

 private:
  void refresh();

  QPointer<AppModel> _appModel;
  QList<ToggleRow*> _rows;
};

// The Options pane: the language line, then the switches.
class OptionsBlock : public QWidget {
  Q_OBJECT

 public:
  explicit OptionsBlock(AppModel& appModel, QWidget* parent = nullptr);
};

// "Reset all settings" (or, short, "Reset") on a raised red face.
class ResetAllSettingsButton : public QAbstractButton {
  Q_OBJECT

 public:
  ResetAllSettingsButton(bool shortLabel, std::function<void()> onReset, QWidget* parent = nullptr);
  QString shownLabel() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QFont labelFont() const;

  bool _shortLabel;
};

}  // namespace zorvathan
