#pragma once

#include <QString>

#include "rules/game_result_status.h"

namespace zorvathan {

class AppLocalizations;

// The status line and the end-of-game message, in the user's language.
QString localizeGameResultStatus(const AppLocalizations& localizations, GameResultStatus status);
// The same, but every win of one colour reads as that colour's win and every draw as "Draw".
QString localizeCompactGameResultStatus(const AppLocalizations& localizations,
                                        GameResultStatus status);

QString localizeGameResultForViewModel(const AppLocalizations& localizations,
                                       const GameStatusViewModel& viewModel);
QString localizeCompactGameResultForViewModel(const AppLocalizations& localizations,
                                              const GameStatusViewModel& viewModel);

}  // namespace zorvathan
