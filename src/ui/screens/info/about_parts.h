#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QTimer;

namespace zorvathan {

class TextBlock;

// A small caption above a version number; the number can be selected and copied. A value not
// known yet shows "...".
class VersionColumn : public QWidget {
  Q_OBJECT

 public:
  explicit VersionColumn(QWidget* parent = nullptr);

  void setLabel(const QString& label);
  // None: still waiting.
  void setValue(const std::optional<QString>& value);
  QString shownValue() const;

 protected:
  bool event(QEvent* event) override;

 private:
  void refresh();

  TextBlock* _label;
  QLabel* _value;
};

// The card of the three versions. A long press anywhere on it runs `onLongPress`; a short tap
// does nothing.
class VersionsCard : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kLongPressMs = 500;

  explicit VersionsCard(std::function<void()> onLongPress, QWidget* parent = nullptr);

  VersionColumn* app() const { return _app; }
  VersionColumn* engine() const { return _engine; }
  VersionColumn* server() const { return _server; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void watch(QWidget* widget);

  std::function<void()> _onLongPress;
  QTimer* _press;
  VersionColumn* _app;
  VersionColumn* _engine;
  VersionColumn* _server;
};

}  // namespace zorvathan
