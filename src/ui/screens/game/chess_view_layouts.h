#pragma once

#include <QPointer>
#include <QWidget>

class QScrollArea;

namespace zorvathan {

class AppModel;
class BackgroundGlows;
class ChessBoardWidget;
class ChessViewDesktopGameTopBar;
class ChessViewMobileGameTopBar;
class ChessViewPlayersInfoPanel;
class ChessViewHistoryNavigationRow;
class MoveHistorySectionHeader;
class RoundedButton;

// The sidebar's exit button: icon and "Exit", only the icon on phone viewports.
class RestartExitButtons : public QWidget {
  Q_OBJECT

 public:
  explicit RestartExitButtons(AppModel& model, QWidget* parent = nullptr);
  RoundedButton* button() const { return _button; }
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void _refresh();

  AppModel& _model;
  RoundedButton* _button;
};

// The wide arrangement's right column: players, move history with its list, controls, exit.
class ChessViewDesktopSidebar : public QWidget {
  Q_OBJECT

 public:
  explicit ChessViewDesktopSidebar(AppModel& model, QWidget* parent = nullptr);
};

// The phone arrangement: top bar over a scrolling column of players, board, controls and the
// move history, which fills the rest of the visible height.
class ChessViewMobileGameLayout : public QWidget {
  Q_OBJECT

 public:
  ChessViewMobileGameLayout(AppModel& model, ChessBoardWidget* board, QWidget* parent = nullptr);
  // Takes the board out before the layout goes away.
  void releaseBoard();
  QScrollArea* scrollArea() const { return _scroll; }
  QWidget* topBar() const { return _topBar; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _layoutContent();

  QPointer<ChessBoardWidget> _board;
  QWidget* _topBar;
  QScrollArea* _scroll;
  QWidget* _content;
  QWidget* _players;
  QWidget* _boardSlot;
  QWidget* _navigation;
  QWidget* _history;
};

// The game screen's body: the backdrop and, by the space available, the wide arrangement (top
// bar over the board and the sidebar) or the phone arrangement.
class ChessViewBody : public QWidget {
  Q_OBJECT

 public:
  ChessViewBody(AppModel& model, ChessBoardWidget* board, QWidget* parent = nullptr);

  bool wideArrangement() const { return _wide; }
  double boardSide() const { return _boardSide; }
  // The board side d of the wide arrangement for the space inside the margins.
  static double wideBoardSide(double width, double height, double textScale);
  static bool fitsWide(double width, double textScale);
  // Where the arrangement's top bar ends, in this widget's coordinates; 0 before it is built.
  int topBarBottom() const;

 signals:
  // The arrangement was built or placed anew.
  void arranged();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void _arrange();
  void _clearArrangement();

  AppModel& _model;
  QPointer<ChessBoardWidget> _board;
  BackgroundGlows* _backdrop;
  bool _wide = false;
  bool _built = false;
  double _boardSide = 0.0;
  // Wide arrangement.
  ChessViewDesktopGameTopBar* _topBar = nullptr;
  QWidget* _boardArea = nullptr;
  ChessViewDesktopSidebar* _sidebar = nullptr;
  // Phone arrangement.
  ChessViewMobileGameLayout* _mobile = nullptr;
};

}  // namespace zorvathan
