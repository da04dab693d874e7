#pragma once

#include <QString>
#include <cstddef>

#include "rules/move_list_import.h"

namespace zorvathan {

class AppLocalizations;

// The message the import screens show for a failed move-list import. The result must carry
// an issue.
QString moveListImportIssueMessage(const AppLocalizations& localizations,
                                   const MoveListImportResult& result);

// Pasted text is read on the UI thread and every ply of a game becomes part of the game screen,
// so the import screens refuse more than this before reading (text) or replaying (plies).
inline constexpr qsizetype kMaxPastedTextLength = 1 << 20;
inline constexpr std::size_t kMaxImportedPlies = 4000;

}  // namespace zorvathan
