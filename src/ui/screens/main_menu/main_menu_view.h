#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QWidget>

namespace zorvathan {

class AppModel;

// The main menu's ways on. Each pushes one page and waits until it is popped.
namespace MainMenuRoutes {
QCoro::Task<> openPlayMenu(QWidget* context, AppModel& model);
QCoro::Task<> openLanMenu(QWidget* context, AppModel& model);
QCoro::Task<> openOnlineMenu(QWidget* context, AppModel& model);
QCoro::Task<> openAbout(QWidget* context);
}  // namespace MainMenuRoutes

// How the main menu arranges itself for the room inside its padding.
struct MainMenuMetrics {
  bool twoColumns = false;
  double logoHeight = 128;
  double headerGap = 28;
  double spacing = 30;

  friend bool operator==(const MainMenuMetrics&, const MainMenuMetrics&) = default;
};
// `compact`: the window is a compact viewport.
MainMenuMetrics mainMenuMetrics(bool wide, double availableWidth, double availableHeight,
                                bool compact);

// The home screen: the logo, the statistics of finished games and the ways on (play, LAN,
// online, about). After its first frame it gives the what's-new dialog its chance.
class MainMenuView : public QWidget {
  Q_OBJECT

 public:
  explicit MainMenuView(QWidget* parent = nullptr);

  const MainMenuMetrics& metrics() const { return _metrics; }

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _rebuild();
  void _scheduleRebuild();
  MainMenuMetrics _metricsForSize() const;

  QWidget* _backdrop;
  QWidget* _content = nullptr;
  MainMenuMetrics _metrics;
  bool _built = false;
  bool _rebuildScheduled = false;
  QString _builtSignature;
};

}  // namespace zorvathan
