/*
 * Turns the failure in a move-list import result into a localised message. Per-move failures also
 * get the move number and the failing token.
 */
#include "ui/kit/move_list_import_issue_message.h"

#include <cassert>

#include "l10n/app_localizations.h"

namespace zorvathan {

QString moveListImportIssueMessage(const AppLocalizations& localizations,
                                   const MoveListImportResult& result) {
  // assert is active only in debug builds. In release builds a missing issue falls through
  // value_or to the no-moves message.
  assert(result.issue.has_value());
  // The 0 and the empty token are fallbacks for absent fields. Only the three per-move messages
  // use them.
  const int number = result.moveNumber.value_or(0);
  const QString token = QString::fromStdString(result.failingToken.value_or(std::string()));
  switch (result.issue.value_or(MoveListImportIssue::noMoves)) {
    case MoveListImportIssue::noMoves: return localizations.playFromFenErrorNoMoves();
    case MoveListImportIssue::customSetupUnsupported:
      return localizations.playFromFenErrorCustomSetup();
    case MoveListImportIssue::unreadableStartFen: return localizations.playFromFenErrorStartFen();
    case MoveListImportIssue::unreadableMove:
      return localizations.playFromFenErrorUnreadableMove(number, token);
    case MoveListImportIssue::illegalMove:
      return localizations.playFromFenErrorIllegalMove(number, token);
    case MoveListImportIssue::ambiguousMove:
      return localizations.playFromFenErrorAmbiguousMove(number, token);
    case MoveListImportIssue::tooManyMoves: return localizations.importTextTooLong();
  }
  // Reached only by an issue value outside the listed enumerators.
  return localizations.playFromFenErrorNoMoves();
}

}  // namespace zorvathan
