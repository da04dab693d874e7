#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>
#include <functional>

namespace zorvathan {

class AppModel;
class ChessViewLocalState;
class ConfettiController;

// The game screen's one-shot reactions to what the models announce: the promotion, draw-offer
// and result dialogs and the celebration. Each dialog effect marks itself in the screen's record
// at once (a pass may run several times in a frame) and does its work after the frame, when it
// checks again.
class ChessViewSideEffects {
 public:
  ChessViewSideEffects() = delete;

  static void maybeShowPromotionDialog(QWidget* screen, AppModel& model, ChessViewLocalState& state,
                                       std::function<QCoro::Task<>()> showPromotionDialog);
  static void maybeShowLanDrawOfferDialog(QWidget* screen, AppModel& model,
                                          ChessViewLocalState& state);
  static void maybeShowOnlineDrawOfferDialog(QWidget* screen, AppModel& model,
                                             ChessViewLocalState& state);
  static void maybeShowGameResultDialog(QWidget* screen, AppModel& model,
                                        ChessViewLocalState& state);
  static void scheduleConfettiSync(QWidget* screen, AppModel& model, ChessViewLocalState& state,
                                   ConfettiController& celebration);
};

}  // namespace zorvathan
