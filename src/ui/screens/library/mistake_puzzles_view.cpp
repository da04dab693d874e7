/*
 * Shows one game's mistake puzzles as a board and a side panel, both bound to a
 * MistakePuzzleSession that this view creates and disposes of. _build lays out the header, then
 * the board and panel. They sit side by side in a wide window that is not phone-sized and are
 * stacked otherwise; an all-fixed message replaces them when there was no puzzle. A theme or
 * language change, or a resize that crosses the phone threshold, rebuilds on the next event-loop
 * turn and keeps the scroll offset. The panel's close callback pops the screen.
 */
#include "ui/screens/library/mistake_puzzles_view.h"

#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "core/game/app_model.h"
#include "core/game/mistake_puzzle_session.h"
#include "l10n/app_localizations.h"
#include "ui/kit/backgrounds.h"
#include "ui/kit/layout_helpers.h"
#include "ui/kit/library_panel.h"
#include "ui/kit/library_screen_frame.h"
#include "ui/kit/mistake_puzzle_board.h"
#include "ui/kit/screen_header.h"
#include "ui/kit/style_helpers.h"
#include "ui/kit/text_block.h"
#include "ui/screens/library/mistake_puzzle_panel.h"
#include "ui/shell/navigator.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

MistakePuzzlesView::MistakePuzzlesView(AppModel& appModel, std::vector<MistakePuzzle> puzzles,
                                       QWidget* parent)
    : QWidget(parent), _appModel(appModel), _frame(new LibraryScreenFrame(0, this)) {
  setObjectName(QStringLiteral("mistake-puzzles-view"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(_frame);
  // With no puzzles, no session is made and _build shows the all-fixed message instead of a board.
  if (!puzzles.empty()) {
    _session = new MistakePuzzleSession(std::move(puzzles),
                                        MistakePuzzleSession::engineAnalysis(_appModel), this);
  }
  // A new board theme or piece set comes with AppModel's notification.
  connect(&_appModel, &AppModel::changed, this, [this] {
    // Repaints every child instead of rebuilding, so the board and panel keep their state and only
    // redraw.
    for (QWidget* widget : findChildren<QWidget*>()) widget->update();
  });
  _build();
}

MistakePuzzlesView::~MistakePuzzlesView() {
  // A late engine answer must find the session deaf.
  if (_session) _session->dispose();
}

bool MistakePuzzlesView::event(QEvent* event) {
  if (event->type() == UiContext::changeEventType()) {
    QTimer::singleShot(0, this, [this] { _build(); });
  } else if (event->type() == QEvent::Resize) {
    // A window that turns phone-sized stacks the panel under the board, and back.
    if (isPhoneViewport(this) != _phoneLayout) QTimer::singleShot(0, this, [this] { _build(); });
  }
  return QWidget::event(event);
}

void MistakePuzzlesView::_close() {
  // Pops only when this screen is the top one.
  if (Navigator* navigator = Navigator::of(this); navigator && navigator->isCurrent(this)) {
    navigator->pop();
  }
}

void MistakePuzzlesView::_build() {
  // The scroll offset is read before the old scroll area is cleared and is set again once the new
  // one has been laid out.
  const int scrolled = _scroll ? _scroll->verticalScrollBar()->value() : 0;
  clearLayout(_frame->column());
  _phoneLayout = isPhoneViewport(this);
  _frame->backdrop()->setShowEdgeOrnaments(useWideLayout(this));

  const UiContext* ui = UiContext::of(this);
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 24);
  column->setSpacing(0);
  auto* header =
      ScreenHeader::forPage(this, ui->localizations().mistakePuzzles(), useWideLayout(this));
  header->setObjectName(QStringLiteral("mistake-puzzles-header"));
  column->addWidget(header);
  column->addSpacing(15);

  auto* body = new QWidget;
  auto* bodyColumn = new QVBoxLayout(body);
  bodyColumn->setContentsMargins(0, 0, 0, 0);
  bodyColumn->setSpacing(0);
  if (_session) {
    auto* board = new MistakePuzzleBoard(*_session);
    auto* panel =
        new LibraryPanel(new MistakePuzzlePanel(*_session,
                                                [self = QPointer<MistakePuzzlesView>(this)] {
                                                  if (self) self->_close();
                                                }),
                         16);
    // Phone-sized windows have no room for the two side by side.
    if (useWideLayout(this) && !_phoneLayout) {
      bodyColumn->addWidget(new WideSplitLayout(board, panel, 24));
    } else {
      bodyColumn->addWidget(board);
      bodyColumn->addSpacing(20);
      bodyColumn->addWidget(panel);
    }
  } else {
    auto* fixed = new TextBlock(ui->localizations().mistakePuzzleAllFixed());
    fixed->setTextFont(ui->font(16, QFont::Bold));
    fixed->setColor(toQColor(ui->theme().legible(ArgbColor{0xFF7ECF7E})));
    fixed->setAlignment(Qt::AlignCenter);
    bodyColumn->addWidget(new LibraryPanel(fixed, 16));
  }
  column->addWidget(new ShadowRoom(body));
  column->addStretch(1);

  _scroll = makeClearScrollArea(page);
  _scroll->setObjectName(QStringLiteral("mistake-puzzles-scroll"));
  _frame->column()->addWidget(_scroll);
  UiContext::announce(_frame);
  QTimer::singleShot(0, _scroll, [scroll = _scroll, scrolled] {
    if (scroll) scroll->verticalScrollBar()->setValue(scrolled);
  });
}

}  // namespace zorvathan
