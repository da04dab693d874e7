// Arbitrary text, decoded as JSON, into the state-map readers. Besides crashes and sanitizer
// reports it checks that an accepted map replays on a board and that its moves and setup come
// back unchanged when written and read again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/persistence/snapshot_text.h"
#include "core/persistence/state_map_codecs.h"
#include "core/platform/bounded_json.h"
#include "rules/chess_board.h"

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
  // Read as the application reads stored rows: deep nesting counts as unreadable.
  const StateMap map = parseBoundedJson(text);
  if (map.is_discarded()) return 0;

  try {
    const StoredGameState stored = readStoredGameState(map);
    require(
        stored.viewMoveIndex >= 0 && stored.viewMoveIndex <= static_cast<int>(stored.moves.size()),
        "shown move out of range");
    require(!firstIllegalMove(stored.customSetup, stored.moves), "accepted an illegal move");
    if (stored.customSetup) {
      require(
          deserializeCustomSetup(serializeCustomSetup(*stored.customSetup)) == *stored.customSetup,
          "setup changed on a round trip");
    }
    StateMap again = StateMap::object();
    again["moves"] = encodeMoves(stored.moves);
    const std::vector<Move> reread = parseMoves(again);
    require(reread == stored.moves, "moves changed on a round trip");
    for (std::size_t i = 0; i < reread.size(); ++i) {
      require(reread[i].promotionType == stored.moves[i].promotionType,
              "promotion changed on a round trip");
    }
  } catch (const StateMapFormatError&) {
  }

  // The saved game's snapshot text reads the same map with its own rules.
  try {
    (void)savedGameSnapshotText(map);
  } catch (const StateMapFormatError&) {
  } catch (const UnreadableSavedGame&) {
  }
  return 0;
}
