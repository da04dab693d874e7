/*
 * Builds the game screen body in one of two arrangements and switches between them as the space
 * changes. ChessViewBody::_arrange runs on every resize and context change, rebuilds parts only on
 * the first run or when the wide/phone choice flips, and then places them. The board widget comes
 * from outside and is reparented between the wide board area, the phone layout's board slot and
 * the body itself, so it outlives every arrangement that is torn down. The phone layout places its
 * scroll content by hand whenever the viewport resizes or the players panel asks for a new layout.
 * The arranged signal fires after each placement and again whenever the current top bar moves or
 * resizes.
 */
#include "ui/screens/game/chess_view_layouts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/game/app_model.h"
#include "l10n/app_localizations.h"
#include "ui/kit/app_icons.h"
#include "ui/kit/backgrounds.h"
#include "ui/kit/layout_helpers.h"
#include "ui/kit/rounded_button.h"
#include "ui/kit/style_helpers.h"
#include "ui/screens/game/chess_board_widget.h"
#include "ui/screens/game/chess_view_header_and_players.h"
#include "ui/screens/game/chess_view_move_history_panel.h"
#include "ui/screens/game/chess_view_routes.h"
#include "ui/screens/game/move_list.h"
#include "ui/screens/game/playback_controls.h"
#include "ui/shell/ui_context.h"

namespace zorvathan {

// ---- exit button ----------------------------------------------------------------------------

RestartExitButtons::RestartExitButtons(AppModel& model, QWidget* parent)
    : QWidget(parent), _model(model) {
  RoundedButtonOptions options;
  options.height = 44;
  options.fontSize = 16;
  options.iconGap = 10;
  options.padVertically = true;
  _button = new RoundedButton(
      UiContext::of(this)->localizations().exit(), [this] { openExitDialog(this); }, options, this);
  _button->setObjectName(QStringLiteral("chess-exit"));
  _button->setLeading(AppIcons::styledExit(18, 28));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Each game state change runs _refresh, which reads the theme color and the viewport class
  // again.
  connect(&model, &AppModel::gameStateChanged, this,
          &RestartExitButtons::_refresh);
  _refresh();
}

bool RestartExitButtons::event(QEvent* event) {
  // A context change can bring another language or theme, so the label is read again and _refresh
  // picks up the color and viewport class.
  if (event->type() == UiContext::changeEventType()) {
    _button->setLabel(UiContext::of(this)->localizations().exit());
    _refresh();
  }
  return QWidget::event(event);
}

void RestartExitButtons::_refresh() {
  RoundedButtonOptions options = _button->options();
  options.color = primaryTextColor(appThemeOf(this));
  // On phone viewports only the icon is left.
  options.showLabel = !isPhoneViewport(this);
  _button->setOptions(options);
  // Showing or hiding the label changes the button's width hint, so the parent layout must ask
  // again.
  updateGeometry();
}

QSize RestartExitButtons::sizeHint() const {
  return QSize(_button->sizeHint().width(), _button->sizeHint().height());
}

void RestartExitButtons::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // _refresh calls updateGeometry, so it runs only when the shown label no longer matches the
  // viewport class, not on every resize.
  if (_button->options().showLabel != !isPhoneViewport(this)) _refresh();
  _button->setGeometry(rect());
}

// ---- wide sidebar ---------------------------------------------------------------------------

ChessViewDesktopSidebar::ChessViewDesktopSidebar(AppModel& model, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("chess-desktop-sidebar"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  // false selects the panel form of the players info; the phone layout passes true for the row.
  column->addWidget(new ChessViewPlayersInfoPanel(model, false));
  column->addWidget(new MoveHistorySectionHeader(model));
  // Only the move list has a stretch factor, so it takes all the height the other rows leave.
  column->addWidget(new MoveList(model), 1);
  column->addWidget(new ChessViewHistoryNavigationRow(model));
  column->addWidget(new RestartExitButtons(model));
}

// ---- phone layout ---------------------------------------------------------------------------

ChessViewMobileGameLayout::ChessViewMobileGameLayout(AppModel& model, ChessBoardWidget* board,
                                                     QWidget* parent)
    : QWidget(parent), _board(board) {
  setObjectName(QStringLiteral("chess-mobile-layout"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  // The top bar sits above the scroll area and does not scroll with the content.
  _topBar = new ChessViewMobileGameTopBar(model);
  column->addWidget(_topBar);

  _scroll = new QScrollArea;
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Not resizable: _layoutContent sets the content's size itself from the viewport.
  _scroll->setWidgetResizable(false);
  _scroll->setAttribute(Qt::WA_TranslucentBackground);
  _scroll->viewport()->setAutoFillBackground(false);
  _scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  _content = new QWidget;
  _content->setAutoFillBackground(false);
  _players = new ChessViewPlayersInfoPanel(model, true, _content);
  _players->setObjectName(QStringLiteral("mobile-game-players"));
  _boardSlot = new QWidget(_content);
  _boardSlot->setObjectName(QStringLiteral("mobile-game-board"));
  // The board may be null. setParent hides a widget in Qt, so the board is shown again after the
  // move.
  if (board) {
    board->setParent(_boardSlot);
    board->show();
  }
  // The navigation row is wrapped in a container so _layoutContent can give it a fixed 44 px
  // height.
  auto* navigation = new QWidget(_content);
  navigation->setObjectName(QStringLiteral("mobile-game-history-nav"));
  auto* navigationLayout = new QHBoxLayout(navigation);
  navigationLayout->setContentsMargins(0, 0, 0, 0);
  navigationLayout->addWidget(new ChessViewHistoryNavigationRow(model));
  _navigation = navigation;
  _history = new QWidget(_content);
  _history->setObjectName(QStringLiteral("mobile-game-history-panel"));
  auto* historyLayout = new QVBoxLayout(_history);
  historyLayout->setContentsMargins(0, 0, 0, 0);
  historyLayout->addWidget(new ChessViewMoveHistoryPanel(model));
  _scroll->setWidget(_content);
  // The scroll area paints its content's background; the backdrop shows through instead.
  _content->setAutoFillBackground(false);
  _scroll->viewport()->setAutoFillBackground(false);
  // Both a viewport resize and a change in the players panel's height hint place the content
  // again.
  _scroll->viewport()->installEventFilter(this);
  _players->installEventFilter(this);
  column->addWidget(new ShadowRoom(_scroll), 1);
  column->addWidget(new BottomPadding);
}

void ChessViewMobileGameLayout::releaseBoard() {
  // The body may already have taken the board back; only a board still in the slot is detached
  // here, so a board moved elsewhere is not turned into a top-level window. Clearing the pointer
  // keeps _layoutContent from placing it again.
  if (_board && _board->parentWidget() == _boardSlot) _board->setParent(nullptr);
  _board = nullptr;
}

bool ChessViewMobileGameLayout::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == _scroll->viewport() && event->type() == QEvent::Resize) ||
      (watched == _players && event->type() == QEvent::LayoutRequest)) {
    _layoutContent();
  }
  return QWidget::eventFilter(watched, event);
}

// Stacks players, board, navigation and history from the top. Example: a 390x800 viewport with a
// 120 px players hint gives board side 390 at y 132, navigation at y 530, history at y 582 with
// height max(24, 800 - 582 - 8) = 210, and a content height of 800, so nothing scrolls.
void ChessViewMobileGameLayout::_layoutContent() {
  const QSize viewport = _scroll->viewport()->size();
  const int width = viewport.width();
  const int boardSide = std::min(width, 420);
  int y = 0;
  const int playersHeight = _players->sizeHint().height();
  _players->setGeometry(0, y, width, playersHeight);
  y += playersHeight + 12;
  // Past 420 px the board is centered: a 600 px width puts it at x 90.
  _boardSlot->setGeometry((width - boardSide) / 2, y, boardSide, boardSide);
  if (_board && _board->parentWidget() == _boardSlot)
    _board->setGeometry(0, 0, boardSide, boardSide);
  y += boardSide + 8;
  _navigation->setGeometry(0, y, width, 44);
  y += 44 + 8;
  // The history fills the visible height left below the navigation, but never drops under 24 px;
  // on a short viewport that pushes the content past the bottom and it scrolls.
  const int historyHeight = std::max(24, viewport.height() - y - 8);
  _history->setGeometry(0, y, width, historyHeight);
  y += historyHeight + 8;
  // The content is never shorter than the viewport.
  _content->resize(width, std::max(y, viewport.height()));
}

// ---- body -----------------------------------------------------------------------------------

ChessViewBody::ChessViewBody(AppModel& model, ChessBoardWidget* board, QWidget* parent)
    : QWidget(parent), _model(model), _board(board), _backdrop(new BackgroundGlows(false, this)) {
  setObjectName(QStringLiteral("chess-view-body"));
  // The backdrop is kept under every part built later; _arrange lowers it again after each pass.
  _backdrop->lower();
}

// 340*s is the sidebar column and 24 the gap; the height loses the top bar (52*s) and the gap
// under it (15*s). Example at s = 1, 1232x764: min(1232 - 364, 764 - 67) = 697. Only the height
// term is clamped, so a narrow width can give a negative side, which the caller clamps.
double ChessViewBody::wideBoardSide(double width, double height, double s) {
  return std::min(width - 340.0 * s - 24.0, std::max(0.0, height - 52.0 * s - 15.0 * s));
}

// The width must hold the sidebar, the gap and a 420 px board: 784 at s = 1.
bool ChessViewBody::fitsWide(double width, double s) {
  return useWideLayout(nullptr) && width >= 340.0 * s + 24.0 + 420.0;
}

int ChessViewBody::topBarBottom() const {
  QWidget* bar = _topBar;
  if (!bar && _mobile) {
    bar = _mobile->topBar();
    // The phone column places its top bar through its layout, which may not have run yet.
    if (_mobile->layout()) _mobile->layout()->activate();
  }
  if (!bar) return 0;
  // The bar's bottom edge mapped into this widget's coordinates.
  return bar->mapTo(this, QPoint(0, bar->height())).y();
}

bool ChessViewBody::eventFilter(QObject* watched, QEvent* event) {
  // The top bar settles its height after the arrangement (its header is rebuilt in the window's
  // language): whatever sits below it moves along.
  if ((event->type() == QEvent::Resize || event->type() == QEvent::Move) &&
      (watched == _topBar || (_mobile && watched == _mobile->topBar()))) {
    emit arranged();
  }
  return QWidget::eventFilter(watched, event);
}

bool ChessViewBody::event(QEvent* event) {
  // A context change can alter the text scale and with it the wide choice, so everything is
  // arranged again.
  if (event->type() == UiContext::changeEventType()) _arrange();
  return QWidget::event(event);
}

void ChessViewBody::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  _arrange();
}

// The board is taken back into the body first, so deleting the old parts does not delete it with
// them. releaseBoard then finds the board outside its slot and only drops its pointer.
void ChessViewBody::_clearArrangement() {
  if (_board) {
    _board->hide();
    _board->setParent(this);
  }
  if (_mobile) _mobile->releaseBoard();
  for (QWidget* widget : std::initializer_list<QWidget*>{_topBar, _boardArea, _sidebar, _mobile}) {
    // Deletion is deferred to the event loop; the fields are cleared at once so the rest of
    // _arrange sees no old arrangement.
    if (widget) widget->deleteLater();
  }
  _topBar = nullptr;
  _boardArea = nullptr;
  _sidebar = nullptr;
  _mobile = nullptr;
}

void ChessViewBody::_arrange() {
  _backdrop->setGeometry(rect());
  const double s = UiContext::of(this)->textScale();
  const bool wideLayout = useWideLayout(this);
  const QMarginsF margins = wideLayout ? QMarginsF(24, 12, 24, 24) : QMarginsF(16, 12, 16, 10);
  const QRectF inner = QRectF(rect()).marginsRemoved(margins);
  // Wide needs both the wide layout policy and enough width inside the margins.
  const bool wide = wideLayout && fitsWide(inner.width(), s);
  // Parts are rebuilt only on the first pass or when the choice flips; every other pass only
  // places them.
  if (!_built || wide != _wide) {
    _clearArrangement();
    _built = true;
    _wide = wide;
    if (wide) {
      // The board side starts at 0 and is set by the placement pass below.
      _topBar = new ChessViewDesktopGameTopBar(_model, 0, this);
      _boardArea = new QWidget(this);
      _boardArea->setObjectName(QStringLiteral("chess-desktop-board-area"));
      if (_board) _board->setParent(_boardArea);
      _sidebar = new ChessViewDesktopSidebar(_model, this);
      // Children added to a widget that is already visible stay hidden until shown.
      for (QWidget* widget :
           {static_cast<QWidget*>(_topBar), _boardArea, static_cast<QWidget*>(_sidebar)}) {
        widget->show();
      }
    } else {
      // The phone layout takes the board into its own slot.
      _mobile = new ChessViewMobileGameLayout(_model, _board, this);
      _mobile->show();
    }
    // Watching the bar lets a later change in its height or position emit arranged again through
    // eventFilter.
    if (QWidget* bar = _topBar ? static_cast<QWidget*>(_topBar) : _mobile->topBar()) {
      bar->installEventFilter(this);
    }
    // Every setParent above hid the board.
    if (_board) _board->show();
    // Parts made before they joined this tree read the fallback context (English, the first
    // theme): they read the window's now.
    for (QWidget* part : {static_cast<QWidget*>(_topBar), static_cast<QWidget*>(_sidebar),
                          static_cast<QWidget*>(_mobile)}) {
      if (part) UiContext::announce(part);
    }
  }
  // Example: a 1280x800 body minus the margins leaves 1232x764; at s = 1 the board side is 697,
  // the sidebar starts at x 24 + 697 + 24 and is 511 wide, and both rows start 15 px under the
  // bar.
  if (wide) {
    const double h = inner.height();
    const double d = std::max(0.0, wideBoardSide(inner.width(), h, s));
    _boardSide = d;
    // The board side is handed to the top bar before its height hint is read.
    _topBar->setBoardSide(d);
    const int barHeight = _topBar->sizeHint().height();
    _topBar->setGeometry(QRectF(inner.left(), inner.top(), inner.width(), barHeight).toRect());
    const double rowTop = inner.top() + barHeight + 15.0 * s;
    const double sidebarWidth = std::max(0.0, inner.width() - d - 24.0);
    // Left to right in every language: the board first.
    _boardArea->setGeometry(QRectF(inner.left(), rowTop, d, d).toRect());
    if (_board) _board->setGeometry(0, 0, int(d), int(d));
    _sidebar->setGeometry(QRectF(inner.left() + d + 24.0, rowTop, sidebarWidth, d).toRect());
    // With no room for a board, the board area and the sidebar are hidden, not drawn at zero size.
    _boardArea->setVisible(d > 0);
    _sidebar->setVisible(d > 0);
  } else {
    // The same 420 px cap the phone column uses, here taken from the inner width.
    _boardSide = std::min(inner.width(), 420.0);
    _mobile->setGeometry(inner.toRect());
  }
  _backdrop->lower();
  // Emitted on every pass, whether parts were rebuilt or only placed.
  emit arranged();
}

}  // namespace zorvathan
