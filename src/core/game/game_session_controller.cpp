/*
 * Holds the observable status of the running game and tells listeners when it changes. Each setter
 * goes through _set, which emits changed() only on a real change. Move records and the promotion
 * request also emit dedicated signals alongside changed(). resetForNewGame writes every field
 * directly and then emits a single changed().
 */
#include "core/game/game_session_controller.h"

#include <array>
#include <cassert>

namespace zorvathan {

// Every draw reason, including a timeout with insufficient material, counts as a draw; checkmate,
// resignation, a plain timeout and none do not.
bool isDrawEndReason(GameEndReason reason) {
  switch (reason) {
    case GameEndReason::stalemate:
    case GameEndReason::drawAgreement:
    case GameEndReason::threefoldRepetition:
    case GameEndReason::fivefoldRepetition:
    case GameEndReason::seventyFiveMoveRule:
    case GameEndReason::insufficientMaterial:
    case GameEndReason::timeoutInsufficientMaterial: return true;
    default: return false;
  }
}

std::string gameEndReasonToString(GameEndReason reason) {
  return "GameEndReason." + std::string(gameEndReasonName(reason));
}

GameSessionController::GameSessionController(QObject* parent) : QObject(parent) {}

template <typename T>
void GameSessionController::_set(T& field, const T& value) {
  if (field == value) return;
  field = value;
  emit changed();
}

void GameSessionController::setGameOver(bool value) {
  _set(_gameOver, value);
}
void GameSessionController::setStalemate(bool value) {
  _set(_stalemate, value);
}
void GameSessionController::setUserWon(bool value) {
  _set(_userWon, value);
}
void GameSessionController::setCelebrateResult(bool value) {
  _set(_celebrateResult, value);
}
void GameSessionController::setAnimateBoardRotation(bool value) {
  _set(_animateBoardRotation, value);
}
void GameSessionController::setReviewBoardInverted(std::optional<bool> value) {
  _set(_reviewBoardInverted, value);
}
void GameSessionController::setTurn(Player value) {
  _set(_turn, value);
}
void GameSessionController::setResultWinner(std::optional<Player> value) {
  _set(_resultWinner, value);
}
void GameSessionController::setEndReason(GameEndReason value) {
  _set(_endReason, value);
}

void GameSessionController::requestPromotion() {
  if (_promotionRequested) return;
  _promotionRequested = true;
  // changed() goes out before promotionChoiceRequested, so a listener already sees
  // promotionRequested() as true when it is asked for the piece.
  emit changed();
  emit promotionChoiceRequested();
}

bool GameSessionController::takePromotionRequest() {
  if (!_promotionRequested) return false;
  _promotionRequested = false;
  emit changed();
  return true;
}

void GameSessionController::pushMoveMeta(const MoveMeta& meta) {
  _moveMetaList.push_back(meta);
  emit changed();
  // The count is the size after the push, for example 5 once the fifth record is added.
  emit moveRecordsChanged(static_cast<int>(_moveMetaList.size()));
}

void GameSessionController::popMoveMeta() {
  // With an empty list, a build without asserts still emits both signals, the count being 0.
  assert(!_moveMetaList.empty());
  if (!_moveMetaList.empty()) _moveMetaList.pop_back();
  emit changed();
  emit moveRecordsChanged(static_cast<int>(_moveMetaList.size()));
}

void GameSessionController::setMoveMetaList(std::vector<MoveMeta> list) {
  _moveMetaList = std::move(list);
  emit changed();
}

void GameSessionController::replaceLastMoveMeta(const MoveMeta& meta) {
  // On an empty list nothing is written.
  if (!_moveMetaList.empty()) _moveMetaList.back() = meta;
}

void GameSessionController::resetForNewGame() {
  _gameOver = false;
  _stalemate = false;
  _promotionRequested = false;
  _userWon = false;
  _celebrateResult = false;
  _animateBoardRotation = false;
  _reviewBoardInverted.reset();
  _resultWinner.reset();
  _turn = Player::player1;
  _moveMetaList = {};
  _endReason = GameEndReason::none;
  // One changed() for the whole reset; moveRecordsChanged is not emitted even though the list is
  // emptied.
  emit changed();
}

}  // namespace zorvathan
