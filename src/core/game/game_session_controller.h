#pragma once

#include <QObject>
#include <optional>
#include <string>
#include <vector>

#include "rules/game_end_reason.h"
#include "rules/move_meta.h"
#include "rules/player.h"

namespace zorvathan {

// True for the reasons that always mean a drawn result.
bool isDrawEndReason(GameEndReason reason);
// "GameEndReason.checkmate" and so on.
std::string gameEndReasonToString(GameEndReason reason);

// The observable status of the game being played. It decides nothing: the game controller and
// AppModel write it, the screens read it and refresh on changed(); one-off events to the game
// screen are signals of their own.
class GameSessionController : public QObject {
  Q_OBJECT

 public:
  explicit GameSessionController(QObject* parent = nullptr);

  bool gameOver() const { return _gameOver; }
  bool stalemate() const { return _stalemate; }
  // A promotion waits for a screen to ask for its piece.
  bool promotionRequested() const { return _promotionRequested; }
  bool userWon() const { return _userWon; }
  bool celebrateResult() const { return _celebrateResult; }
  bool animateBoardRotation() const { return _animateBoardRotation; }
  std::optional<bool> reviewBoardInverted() const { return _reviewBoardInverted; }
  Player turn() const { return _turn; }
  std::optional<Player> resultWinner() const { return _resultWinner; }
  const std::vector<MoveMeta>& moveMetaList() const { return _moveMetaList; }
  GameEndReason endReason() const { return _endReason; }

  // Each notifies only when the value really changes.
  void setGameOver(bool value);
  void setStalemate(bool value);
  void setUserWon(bool value);
  void setCelebrateResult(bool value);
  void setAnimateBoardRotation(bool value);
  void setReviewBoardInverted(std::optional<bool> value);
  void setTurn(Player value);
  void setResultWinner(std::optional<Player> value);
  void setEndReason(GameEndReason value);

  // Raises the waiting promotion and announces it; a request already waiting is not announced
  // again.
  void requestPromotion();
  // The screen that asks for the piece takes the waiting request (true once); it stays waiting
  // until then, so a screen built later still asks.
  bool takePromotionRequest();

  // Each announces the move played or taken back.
  void pushMoveMeta(const MoveMeta& meta);
  // Needs a record: only a move that was pushed is taken back.
  void popMoveMeta();
  // Notifies even when the list is the same; no move is announced.
  void setMoveMetaList(std::vector<MoveMeta> list);
  // Rewrites the flags of the newest record as the move completion settles them; the record
  // itself was already announced, so nobody is notified.
  void replaceLastMoveMeta(const MoveMeta& meta);

  void resetForNewGame();
  // Lets everything that listens to the game status refresh after the board changed.
  void notifyListeners() { emit changed(); }

 signals:
  void changed();
  // A promotion now waits for its piece.
  void promotionChoiceRequested();
  // A move record was added or taken back; the list holds `count` records now.
  void moveRecordsChanged(int count);

 private:
  template <typename T>
  void _set(T& field, const T& value);

  bool _gameOver = false;
  bool _stalemate = false;
  bool _promotionRequested = false;
  bool _userWon = false;
  bool _celebrateResult = false;
  bool _animateBoardRotation = false;
  std::optional<bool> _reviewBoardInverted;
  Player _turn = Player::player1;
  std::optional<Player> _resultWinner;
  std::vector<MoveMeta> _moveMetaList;
  GameEndReason _endReason = GameEndReason::none;
};

}  // namespace zorvathan
