/*
 * Wraps a move list whose options follow the size class of the window that holds the panel.
 * _followViewport moves its event filter to each new window and reads the phone check again, so it
 * runs at construction, on reparenting, on show and on every resize of that window.
 */
#include "ui/screens/game/chess_view_move_history_panel.h"

#include <QEvent>
#include <QVBoxLayout>

#include "ui/kit/style_helpers.h"
#include "ui/screens/game/move_list.h"

namespace zorvathan {

ChessViewMoveHistoryPanel::ChessViewMoveHistoryPanel(AppModel& appModel, QWidget* parent)
    : QWidget(parent), _list(new MoveList(appModel, this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_list);
  _followViewport();
}

bool ChessViewMoveHistoryPanel::event(QEvent* event) {
  // The window holding the panel may change while it is moved between arrangements.
  if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) _followViewport();
  return QWidget::event(event);
}

bool ChessViewMoveHistoryPanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _window && event->type() == QEvent::Resize) _followViewport();
  return QWidget::eventFilter(watched, event);
}

void ChessViewMoveHistoryPanel::_followViewport() {
  QWidget* window = this->window();
  if (window != _window) {
    if (_window) _window->removeEventFilter(this);
    _window = window;
    // A panel without a parent is its own window and does not filter itself.
    if (_window && _window != this) _window->installEventFilter(this);
  }
  const bool phone = isPhoneViewport(this);
  // Phone: the move tape; otherwise the list with the graph beside it.
  _list->setOptions(MoveListOptions{.graphBeside = !phone, .moveTape = phone});
}

}  // namespace zorvathan
