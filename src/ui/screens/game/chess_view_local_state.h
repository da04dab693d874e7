#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>

namespace zorvathan {

class ChessGame;
class GameController;

// The game screen's own record of what its one-shot effects have scheduled: which renderer is
// attached, which draw offers were handled, which dialogs are scheduled or open and whether the
// celebration ran. Only attachGame notifies; the other setters store quietly, because they are
// called from within a pass that is already rebuilding.
class ChessViewLocalState : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  ChessGame* attachedGame() const;
  GameController* attachedController() const;
  std::int64_t handledLanDrawOfferId() const { return _handledLanDrawOfferId; }
  bool lanDrawOfferDialogVisible() const { return _lanDrawOfferDialogVisible; }
  std::int64_t handledOnlineDrawOfferId() const { return _handledOnlineDrawOfferId; }
  bool onlineDrawOfferDialogVisible() const { return _onlineDrawOfferDialogVisible; }
  bool gameResultDialogVisible() const { return _gameResultDialogVisible; }
  bool gameResultDialogShown() const { return _gameResultDialogShown; }
  bool promotionDialogVisible() const { return _promotionDialogVisible; }
  bool confettiSyncScheduled() const { return _confettiSyncScheduled; }
  bool confettiCelebrated() const { return _confettiCelebrated; }

  // Stores a new pair, clears the celebration mark and notifies; the same pair does nothing.
  void attachGame(GameController* controller, ChessGame* game);

  void setHandledLanDrawOfferId(std::int64_t value) { _handledLanDrawOfferId = value; }
  void setLanDrawOfferDialogVisible(bool value) { _lanDrawOfferDialogVisible = value; }
  void setHandledOnlineDrawOfferId(std::int64_t value) { _handledOnlineDrawOfferId = value; }
  void setOnlineDrawOfferDialogVisible(bool value) { _onlineDrawOfferDialogVisible = value; }
  void setGameResultDialogVisible(bool value) { _gameResultDialogVisible = value; }
  void setGameResultDialogShown(bool value) { _gameResultDialogShown = value; }
  void setPromotionDialogVisible(bool value) { _promotionDialogVisible = value; }
  void setConfettiSyncScheduled(bool value) { _confettiSyncScheduled = value; }
  void setConfettiCelebrated(bool value) { _confettiCelebrated = value; }

 signals:
  void changed();

 private:
  QPointer<ChessGame> _attachedGame;
  QPointer<GameController> _attachedController;
  std::int64_t _handledLanDrawOfferId = 0;
  bool _lanDrawOfferDialogVisible = false;
  std::int64_t _handledOnlineDrawOfferId = 0;
  bool _onlineDrawOfferDialogVisible = false;
  bool _gameResultDialogVisible = false;
  bool _gameResultDialogShown = false;
  bool _promotionDialogVisible = false;
  bool _confettiSyncScheduled = false;
  bool _confettiCelebrated = false;
};

// The keys of the game screen's components that are made from values.
class ChessGameUiKeys {
 public:
  ChessGameUiKeys() = delete;
  static QString engineMoveDelay(int seconds) {
    return QStringLiteral("engine-move-delay-") + QString::number(seconds);
  }
};

}  // namespace zorvathan
