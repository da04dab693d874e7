#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

class QVBoxLayout;

namespace zorvathan {

class MistakePuzzleSession;

// Beside the puzzle's board: the counter with the mistake's mark, what the session says about
// the last try, the promotion choices while one is pending and the show-answer and next
// buttons. `onClose` leaves the screen (the next button after the last puzzle is done).
class MistakePuzzlePanel : public QWidget {
  Q_OBJECT

 public:
  MistakePuzzlePanel(MistakePuzzleSession& session, std::function<void()> onClose,
                     QWidget* parent = nullptr);

 protected:
  bool event(QEvent* event) override;

 private:
  void rebuild();

  QPointer<MistakePuzzleSession> _session;
  std::function<void()> _onClose;
  QVBoxLayout* _column;
  bool _rebuildQueued = false;
};

}  // namespace zorvathan
