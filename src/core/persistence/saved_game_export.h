#pragma once

#include <QString>

#include "core/persistence/state_map_codecs.h"

namespace zorvathan {

// The snapshot text of a saved game for sharing; the empty text, with a record in the error
// log, when its moves or setup cannot be read. A header value of the wrong JSON type throws
// StateMapFormatError.
QString buildSavedGameSnapshot(const StateMap& state);

}  // namespace zorvathan
