// Arbitrary text into the move-list import. Besides crashes and sanitizer reports it checks
// that every imported move is legal where it stands, and that a failure names its token.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/persistence/state_map_codecs.h"
#include "rules/move_list_import.h"

namespace {

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zorvathan;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)looksLikeSharedGame(text);
  const MoveListImportResult result = importMoveList(text);
  if (result.issue) {
    const bool perMove = *result.issue == MoveListImportIssue::unreadableMove ||
                         *result.issue == MoveListImportIssue::illegalMove ||
                         *result.issue == MoveListImportIssue::ambiguousMove;
    require(perMove == result.failingToken.has_value(), "token missing or out of place");
    require(perMove == result.moveNumber.has_value(), "move number missing or out of place");
    require(result.moves.empty(), "moves with a failure");
    return 0;
  }
  require(!firstIllegalMove(result.setup, result.moves), "imported an illegal move");
  if (result.viewingMove) {
    require(
        *result.viewingMove >= 0 && *result.viewingMove <= static_cast<int>(result.moves.size()),
        "viewing move out of range");
  }
  return 0;
}
