#pragma once

#include <QString>

#include "l10n/app_localizations.h"
#include "logic/move_list_import.h"

namespace zorvathan {

// The message the import screens show for a failed move-list import; the result must carry an
// issue.
QString moveListImportIssueMessage(const AppLocalizations& text,
                                   const MoveListImportResult& result);

}  // namespace zorvathan
