/*
 * Turns a GameResultStatus into the text the screens show, through the AppLocalizations getters.
 * The full form gives each status its own message. The compact form folds every win of one colour
 * into that colour's plain win and every kind of draw into the one draw text. Any other status
 * falls back to the full form. The two view-model forms first resolve the status with
 * resolveGameResultStatusForViewModel, then localize it, so a screen never picks the status
 * itself.
 */
#include "core/game/game_result_status_text.h"

#include "l10n/app_localizations.h"

namespace zorvathan {

QString localizeGameResultStatus(const AppLocalizations& l, GameResultStatus status) {
  // One getter per status; no status shares a text here, so the distinctions the result screen
  // makes stay visible.
  switch (status) {
    case GameResultStatus::whiteToMove: return l.whiteToMove();
    case GameResultStatus::blackToMove: return l.blackToMove();
    case GameResultStatus::yourTurn: return l.yourTurn();
    case GameResultStatus::analysis: return l.analysisStatus();
    case GameResultStatus::aiLevelThinking: return l.aiLevelThinking();
    case GameResultStatus::aiVsAiLevelThinking: return l.aiVsAiLevelThinking();
    case GameResultStatus::aiVsAiPaused: return l.aiVsAiPaused();
    case GameResultStatus::checkmate: return l.checkmate();
    case GameResultStatus::whiteWinsByCheckmate: return l.whiteWinsByCheckmate();
    case GameResultStatus::blackWinsByCheckmate: return l.blackWinsByCheckmate();
    case GameResultStatus::whiteWinsByResignation: return l.whiteWinsByResignation();
    case GameResultStatus::blackWinsByResignation: return l.blackWinsByResignation();
    case GameResultStatus::stalemate: return l.stalemate();
    case GameResultStatus::drawByAgreement: return l.drawByAgreement();
    case GameResultStatus::drawByRepetition: return l.drawByRepetition();
    case GameResultStatus::drawByFivefoldRepetition: return l.drawByFivefoldRepetition();
    case GameResultStatus::drawBySeventyFiveMoveRule: return l.drawBySeventyFiveMoveRule();
    case GameResultStatus::drawByInsufficientMaterial: return l.drawByInsufficientMaterial();
    case GameResultStatus::whiteWinsOnTime: return l.whiteWinsOnTime();
    case GameResultStatus::blackWinsOnTime: return l.blackWinsOnTime();
    case GameResultStatus::drawByTimeoutInsufficientMaterial:
      return l.drawByTimeoutInsufficientMaterial();
    case GameResultStatus::whiteWins: return l.whiteWins();
    case GameResultStatus::blackWins: return l.blackWins();
    case GameResultStatus::youWin: return l.youWin();
    case GameResultStatus::youLose: return l.youLose();
    case GameResultStatus::gameAborted: return l.gameAborted();
  }
  // Reached only for a value outside the listed enumerators, which yields an empty string instead
  // of undefined behaviour.
  return {};
}

QString localizeCompactGameResultStatus(const AppLocalizations& l, GameResultStatus status) {
  // For example, whiteWinsByResignation and whiteWinsOnTime both give whiteWins(), and stalemate
  // gives draw() rather than stalemate().
  switch (status) {
    case GameResultStatus::whiteWinsByCheckmate:
    case GameResultStatus::whiteWinsByResignation:
    case GameResultStatus::whiteWinsOnTime:
    case GameResultStatus::whiteWins: return l.whiteWins();
    case GameResultStatus::blackWinsByCheckmate:
    case GameResultStatus::blackWinsByResignation:
    case GameResultStatus::blackWinsOnTime:
    case GameResultStatus::blackWins: return l.blackWins();
    case GameResultStatus::stalemate:
    case GameResultStatus::drawByAgreement:
    case GameResultStatus::drawByRepetition:
    case GameResultStatus::drawByFivefoldRepetition:
    case GameResultStatus::drawBySeventyFiveMoveRule:
    case GameResultStatus::drawByInsufficientMaterial:
    case GameResultStatus::drawByTimeoutInsufficientMaterial: return l.draw();
    // Turn, thinking, pause, abort and the bare checkmate status have no compact form, so they
    // keep their full text.
    default: return localizeGameResultStatus(l, status);
  }
}

QString localizeGameResultForViewModel(const AppLocalizations& l,
                                       const GameStatusViewModel& viewModel) {
  // The full and compact paths resolve the status the same way, so they can differ only in
  // wording.
  return localizeGameResultStatus(l, resolveGameResultStatusForViewModel(viewModel));
}

QString localizeCompactGameResultForViewModel(const AppLocalizations& l,
                                              const GameStatusViewModel& viewModel) {
  return localizeCompactGameResultStatus(l, resolveGameResultStatusForViewModel(viewModel));
}

}  // namespace zorvathan
