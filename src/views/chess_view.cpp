#include "views/chess_view.h"

#include <QDebug>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

#include "model/app_model.h"
#include "views/components/chess_view/chess_board_widget.h"

namespace zorvathan {

ChessView::ChessView(AppModel& appModel, ChessViewArgs args, QWidget* parent)
    : QWidget(parent), _appModel(appModel), _args(std::move(args)) {
  setObjectName(QStringLiteral("chess-view"));
  auto* layout = new QVBoxLayout(this);
  _board = new ChessBoardWidget(_appModel, this);
  layout->addWidget(_board);
  connect(&_appModel, &AppModel::changed, this, [this] { _board->attachCurrentController(); });
  // The game starts once the page is on its way in.
  QTimer::singleShot(0, this, [this] { _startGame(); });
}

ChessView::~ChessView() = default;

void ChessView::_startGame() {
  if (_args.savedState) {
    try {
      _appModel.restoreGameStateFromMap(*_args.savedState);
    } catch (const std::exception& error) {
      // The model stays as it was; the screen shows whatever game it holds.
      qWarning().noquote() << "[ChessView] restore failed:" << error.what();
    }
  } else if (_args.resumeSavedGame) {
    _appModel.restoreGameState();
  } else if (!(_args.keepSession && _appModel.gameController())) {
    if (_args.customSetup) {
      _appModel.newCustomGame(*_args.customSetup);
    } else {
      _appModel.newGame();
    }
  }
  _board->attachCurrentController();
}

}  // namespace zorvathan
