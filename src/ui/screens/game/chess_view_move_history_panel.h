#pragma once

#include <QPointer>
#include <QWidget>

namespace zorvathan {

class AppModel;
class MoveList;

// The history panel of the phone and narrow arrangements: the move list with the graph beside
// it, or the move tape on a phone-sized window. It follows the window's size class.
class ChessViewMoveHistoryPanel : public QWidget {
  Q_OBJECT

 public:
  explicit ChessViewMoveHistoryPanel(AppModel& appModel, QWidget* parent = nullptr);

  MoveList* moveList() const { return _list; }

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _followViewport();

  MoveList* _list;
  QPointer<QWidget> _window;
};

}  // namespace zorvathan
