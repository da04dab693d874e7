#pragma once

#include <QWidget>
#include <memory>

namespace zorvathan {

class AppModel;
class AppShell;
class Navigator;

// The root of the window: it owns the one AppModel and shows a spinner until the preferences
// are loaded, then the main menu, or the tutorial while it has not been seen.
class AppRoot : public QWidget {
  Q_OBJECT

 public:
  explicit AppRoot(std::unique_ptr<AppModel> appModel, QWidget* parent = nullptr);
  ~AppRoot() override;

  AppModel& appModel() const { return *_appModel; }
  Navigator& navigator() const;
  AppShell& shell() const { return *_shell; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void _build();
  // The theme and language every widget reads follow the preferences.
  void _syncUiContext();

  std::unique_ptr<AppModel> _appModel;
  AppShell* _shell = nullptr;
  QWidget* _spinner = nullptr;
  enum class Home { none, menu, tutorial } _home = Home::none;
};

}  // namespace zorvathan
