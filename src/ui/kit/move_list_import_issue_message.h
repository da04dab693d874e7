#pragma once

#include <QString>

#include "l10n/app_localizations.h"
#include "rules/move_list_import.h"

namespace zorvathan {

// The message the import screens show for a failed move-list import. The result must carry
// an issue.
QString moveListImportIssueMessage(const AppLocalizations& localizations,
                                   const MoveListImportResult& result);

}  // namespace zorvathan
