#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

#include "core/analysis/mistake_puzzle.h"

class QScrollArea;

namespace zorvathan {

class AppModel;
class LibraryScreenFrame;
class MistakePuzzleSession;

// Replays the positions of one game where the user went wrong: the user looks for a better
// move on the board and the engine judges it. The screen owns the solving session.
class MistakePuzzlesView : public QWidget {
  Q_OBJECT

 public:
  MistakePuzzlesView(AppModel& appModel, std::vector<MistakePuzzle> puzzles,
                     QWidget* parent = nullptr);
  ~MistakePuzzlesView() override;

  // None when there was nothing to practise.
  MistakePuzzleSession* session() const { return _session; }

 protected:
  bool event(QEvent* event) override;

 private:
  void _build();
  void _close();

  AppModel& _appModel;
  LibraryScreenFrame* _frame;
  QPointer<QScrollArea> _scroll;
  MistakePuzzleSession* _session = nullptr;
  bool _phoneLayout = false;
};

}  // namespace zorvathan
