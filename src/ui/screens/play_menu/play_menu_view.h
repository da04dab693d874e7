#pragma once

#include <qcoro/qcorotask.h>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace zorvathan {

class AppModel;
class RoundedButton;

// The navigation of the play menu. Each waits until the page it pushes is popped, or ends at
// once when nothing is pushed; nothing is pushed once `context` has left the screen.
namespace PlayMenuRoutes {
QCoro::Task<> openClassicGame(QWidget* context, AppModel& model);
QCoro::Task<> openCustomSetup(QWidget* context, AppModel& model);
QCoro::Task<> openFromPosition(QWidget* context, AppModel& model);
QCoro::Task<> openSavedGames(QWidget* context, AppModel& model);
QCoro::Task<> openMistakePuzzles(QWidget* context, AppModel& model);
}  // namespace PlayMenuRoutes

// The column of ways to start: classic game, expanded game, from a position, saved games and,
// while there are any, the mistake puzzles.
class PlayMenuActions : public QWidget {
  Q_OBJECT

 public:
  explicit PlayMenuActions(AppModel& model, QWidget* parent = nullptr);

  RoundedButton* mistakesButton() const { return _mistakes; }

 private:
  void _refreshMistakes();

  QPointer<AppModel> _model;
  QWidget* _mistakesSlot;
  RoundedButton* _mistakes;
};

// The screen between the main menu and a local game: the game options beside (or above) the
// start buttons. Pushed under the route name "/play".
class PlayMenuView : public QWidget {
  Q_OBJECT

 public:
  explicit PlayMenuView(AppModel& model, QWidget* parent = nullptr);

  AppModel* appModel() const;
  // Whether the options and the actions sit side by side.
  bool usesWideBody() const { return _wideBody; }
  // Inner padding and gap of the wide body for its width.
  static std::pair<int, int> desktopPaddingAndGap(int width);

 protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _rebuild();

  QPointer<AppModel> _model;
  QWidget* _backdrop;
  QWidget* _content = nullptr;
  bool _wideBody = false;
  int _builtForWidthClass = -1;
  bool _rebuildScheduled = false;
  QString _builtSignature;
};

}  // namespace zorvathan
