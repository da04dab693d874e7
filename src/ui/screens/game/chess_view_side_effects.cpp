/*
 * Turns model state into the game screen's one-shot dialogs and its confetti, using flags in
 * ChessViewLocalState to avoid repeats. Each method first checks the model and the record's flags,
 * then sets its flags right away. It captures QPointer guards to the record, the model and usually
 * the screen, and hands a callback to runAfterFrame tied to the record. The callback checks that
 * these objects still exist and that the trigger still holds. It then either starts the dialog
 * through runRecorded or clears the visible flag. For the draw-offer and result dialogs, a screen
 * that has gone away restores the earlier markers, so a later pass can try again.
 */
#include "ui/screens/game/chess_view_side_effects.h"

#include <QDebug>
#include <QPointer>

#include "core/game/app_model.h"
#include "core/platform/recorded_task.h"
#include "ui/screens/game/celebration_overlay.h"
#include "ui/screens/game/chess_view_dialogs.h"
#include "ui/screens/game/chess_view_local_state.h"
#include "ui/shell/after_frame.h"

namespace zorvathan {

void ChessViewSideEffects::maybeShowPromotionDialog(
    QWidget* screen, AppModel& model, ChessViewLocalState& state,
    std::function<QCoro::Task<>()> showPromotionDialog) {
  if (!model.gameSession().promotionRequested() || state.promotionDialogVisible()) return;
  state.setPromotionDialogVisible(true);
  // Whether the screen is shown is measured now, at scheduling time; unlike the other dialogs, the
  // callback does not check it again.
  const bool mounted = stillShown(screen);
  QPointer<ChessViewLocalState> record(&state);
  QPointer<AppModel> appModel(&model);
  runAfterFrame(&state, [record, appModel, mounted, show = std::move(showPromotionDialog)] {
    // The dialog opens only when takePromotionRequest reports a request, so one request yields at
    // most one dialog.
    if (mounted && appModel && appModel->gameSession().takePromotionRequest()) {
      // The visible flag is cleared only after the dialog's task completes, so passes that run
      // while it is open return early at the first check.
      runRecorded([record, show]() -> QCoro::Task<> {
        QCoro::Task<> dialog = show();
        co_await std::move(dialog);
        if (record) record->setPromotionDialogVisible(false);
      });
      return;
    }
    // When the screen was gone, the model was destroyed or no request was taken, the flag is
    // cleared so a later request can still be handled.
    if (record) record->setPromotionDialogVisible(false);
  });
}

void ChessViewSideEffects::maybeShowLanDrawOfferDialog(QWidget* screen, AppModel& model,
                                                       ChessViewLocalState& state) {
  if (!model.networkMatch().peerDrawOfferPending) return;
  const std::int64_t offer = model.networkMatch().peerDrawOfferCount;
  // Offers are counted, so each count is handled once. For example, handled 2 and count 3 goes on
  // and records 3; a later pass that still sees count 3 returns here.
  if (state.handledLanDrawOfferId() >= offer || state.lanDrawOfferDialogVisible()) return;
  // The old id is kept so that, if the screen vanishes before the callback, this offer counts as
  // unhandled again.
  const std::int64_t handledBefore = state.handledLanDrawOfferId();
  state.setHandledLanDrawOfferId(offer);
  state.setLanDrawOfferDialogVisible(true);
  QPointer<QWidget> context(screen);
  QPointer<ChessViewLocalState> record(&state);
  QPointer<AppModel> appModel(&model);
  runAfterFrame(&state, [context, record, appModel, offer, handledBefore] {
    if (!record) return;
    if (!stillShown(context) || !appModel) {
      record->setHandledLanDrawOfferId(handledBefore);
      record->setLanDrawOfferDialogVisible(false);
      return;
    }
    // The offer must still be pending and have the same count. A withdrawn offer is skipped, and a
    // newer count is left for a later pass.
    if (appModel->networkMatch().peerDrawOfferPending &&
        appModel->networkMatch().peerDrawOfferCount == offer) {
      runRecorded([context, appModel, record]() {
        // The callback clears the visible flag when the dialog finishes, which lets a newer offer
        // open its own dialog.
        return showLanDrawOfferDialog(context, *appModel, [record] {
          if (record) record->setLanDrawOfferDialogVisible(false);
        });
      });
      return;
    }
    record->setLanDrawOfferDialogVisible(false);
  });
}

void ChessViewSideEffects::maybeShowOnlineDrawOfferDialog(QWidget* screen, AppModel& model,
                                                          ChessViewLocalState& state) {
  if (!model.networkMatch().peerDrawOfferPending) return;
  // This is the same scheme as the LAN dialog, but it is keyed on the online event counter and
  // uses its own handled id and visible flag. It is still gated on the shared peerDrawOfferPending
  // flag.
  const std::int64_t offer = model.networkMatch().online.peerDrawOfferEvent;
  if (state.handledOnlineDrawOfferId() >= offer || state.onlineDrawOfferDialogVisible()) return;
  const std::int64_t handledBefore = state.handledOnlineDrawOfferId();
  state.setHandledOnlineDrawOfferId(offer);
  state.setOnlineDrawOfferDialogVisible(true);
  QPointer<QWidget> context(screen);
  QPointer<ChessViewLocalState> record(&state);
  QPointer<AppModel> appModel(&model);
  runAfterFrame(&state, [context, record, appModel, offer, handledBefore] {
    if (!record) return;
    if (!stillShown(context) || !appModel) {
      record->setHandledOnlineDrawOfferId(handledBefore);
      record->setOnlineDrawOfferDialogVisible(false);
      return;
    }
    if (appModel->networkMatch().peerDrawOfferPending &&
        appModel->networkMatch().online.peerDrawOfferEvent == offer) {
      runRecorded([context, appModel, record]() {
        return showOnlineDrawOfferDialog(context, *appModel, [record] {
          if (record) record->setOnlineDrawOfferDialogVisible(false);
        });
      });
      return;
    }
    record->setOnlineDrawOfferDialogVisible(false);
  });
}

void ChessViewSideEffects::maybeShowGameResultDialog(QWidget* screen, AppModel& model,
                                                     ChessViewLocalState& state) {
  const GameSessionController& session = model.gameSession();
  // A game that was restored already finished gets no result dialog. gameResultDialogShown stays
  // set after the dialog closes, so the dialog appears once.
  if (!model.isGameFinished() || model.restoredFinishedGame() || state.gameResultDialogVisible() ||
      state.gameResultDialogShown()) {
    return;
  }
  qInfo().noquote() << "[ChessViewSideEffects] scheduling game result dialog. gameOver=" +
                           QString(session.gameOver() ? "true" : "false") + " reason=" +
                           QString::fromStdString(gameEndReasonToString(session.endReason()));
  state.setGameResultDialogShown(true);
  state.setGameResultDialogVisible(true);
  QPointer<QWidget> context(screen);
  QPointer<ChessViewLocalState> record(&state);
  QPointer<AppModel> appModel(&model);
  runAfterFrame(&state, [context, record, appModel] {
    if (!record) return;
    if (!stillShown(context) || !appModel) {
      // Both flags are reset only when the screen or the model disappeared before the callback, so
      // the result can be shown later.
      record->setGameResultDialogShown(false);
      record->setGameResultDialogVisible(false);
      return;
    }
    // When a result dialog is already open for this screen, none is added, and only the visible
    // flag is cleared; the shown flag stays set.
    if (!gameResultDialogOpen(context)) {
      runRecorded([context, appModel, record]() {
        return showGameResultDialog(context, *appModel, [record] {
          if (record) record->setGameResultDialogVisible(false);
        });
      });
      return;
    }
    record->setGameResultDialogVisible(false);
  });
}

void ChessViewSideEffects::scheduleConfettiSync(QWidget* screen, AppModel& model,
                                                ChessViewLocalState& state,
                                                ConfettiController& celebration) {
  const bool mounted = stillShown(screen);
  // confettiSyncScheduled merges several passes in one frame into a single callback.
  if (!mounted || state.confettiSyncScheduled()) return;
  state.setConfettiSyncScheduled(true);
  // The celebrated flag is read at scheduling time and passed into the callback.
  const bool celebrated = state.confettiCelebrated();
  QPointer<ChessViewLocalState> record(&state);
  QPointer<AppModel> appModel(&model);
  QPointer<ConfettiController> controller(&celebration);
  runAfterFrame(&state, [record, appModel, controller, celebrated] {
    if (!record || !appModel || !controller) return;
    // The scheduled flag is cleared first, so the next pass can schedule again even when the
    // callback returns early below.
    record->setConfettiSyncScheduled(false);
    if (!appModel->restoredFinishedGame() && appModel->isGameFinished() &&
        appModel->shouldCelebrateGameResult()) {
      // Once celebrated, the confetti is neither replayed nor stopped. Any other state, such as a
      // running or restored game, stops it.
      if (celebrated) return;
      record->setConfettiCelebrated(true);
      controller->play();
      return;
    }
    controller->stop();
  });
}

}  // namespace zorvathan
