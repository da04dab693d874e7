#pragma once

#include <QString>
#include <optional>

#include "rules/custom_game_setup.h"

namespace zorvathan {

// Why a start position a LAN host sent is no game, in English; none when it may be played. A
// host's custom start is two revealed hidden armies, so it must pass the checks of a pasted
// position and of the host's own check of the revealed pair.
std::optional<QString> lanStartPositionProblem(const CustomGameSetup& setup);

}  // namespace zorvathan
