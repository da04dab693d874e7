#pragma once

#include "rules/game_result_status.h"

namespace zorvathan {

class AppModel;
class GameSessionController;

// The inputs of the status texts, read from the application and the running game's session.
// `gameOver` is passed in: the end-of-game dialogs ask for the final wording even before the
// session says so.
GameStatusViewModel gameStatusViewModelFromState(const AppModel& model,
                                                 const GameSessionController& session,
                                                 bool gameOver);

}  // namespace zorvathan
