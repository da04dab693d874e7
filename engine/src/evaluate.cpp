/*
 * Exchange values per piece type, in centipawns, indexed by PieceType.
 */
#include "evaluate.h"

namespace zorvathan::engine {

const int kSeeValue[kPieceTypeCount] = {100, 320, 330, 500, 980, 800, 870, 1300, 20000};

}  // namespace zorvathan::engine
