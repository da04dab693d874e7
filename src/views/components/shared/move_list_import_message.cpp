/*
 * Maps each import issue to its localized text and passes the move number and failing token to the
 * three move-level messages.
 */
#include "views/components/shared/move_list_import_message.h"

#include <cassert>

namespace zorvathan {

QString moveListImportIssueMessage(const AppLocalizations& text,
                                   const MoveListImportResult& result) {
  assert(result.issue && "only a failed import has a message");
  // A missing number becomes 0 and a missing token an empty string, so the move-level messages
  // always get both arguments.
  const int number = result.moveNumber.value_or(0);
  const QString token = QString::fromStdString(result.failingToken.value_or(std::string()));
  // If asserts are compiled out and no issue is set, value_or picks the no-moves text.
  switch (result.issue.value_or(MoveListImportIssue::noMoves)) {
    case MoveListImportIssue::noMoves: return text.playFromFenErrorNoMoves();
    case MoveListImportIssue::customSetupUnsupported: return text.playFromFenErrorCustomSetup();
    case MoveListImportIssue::unreadableStartFen: return text.playFromFenErrorStartFen();
    case MoveListImportIssue::unreadableMove:
      return text.playFromFenErrorUnreadableMove(number, token);
    case MoveListImportIssue::illegalMove: return text.playFromFenErrorIllegalMove(number, token);
    case MoveListImportIssue::ambiguousMove:
      return text.playFromFenErrorAmbiguousMove(number, token);
  }
  return text.playFromFenErrorNoMoves();
}

}  // namespace zorvathan
