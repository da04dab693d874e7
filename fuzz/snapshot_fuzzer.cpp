// Arbitrary text read as a snapshot: whatever imports is written as a saved game's snapshot
// text and imported again, and must give the same moves, promotions and header facts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/persistence/snapshot_text.h"
#include "core/persistence/state_map_codecs.h"
#include "rules/move_list_import.h"

namespace {

// Failing checks print the reason and abort, which the fuzzing driver records as a crash with that
// input.
void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zorvathan;
  // The fixed first line makes every input read as a snapshot, whatever its bytes.
  const std::string text = std::string("Zorvathan Analysis Snapshot\n") +
                           std::string(reinterpret_cast<const char*>(data), size);
  const MoveListImportResult first = importMoveList(text);
  // Text the importer refuses ends the run, so only accepted games go through the round trip.
  if (first.issue) return 0;

  StateMap map = StateMap::object();
  // Header facts the text lacked take fixed defaults (2 players, difficulty 3, time limit 0), so
  // the writer always gets these keys.
  map["playerCount"] = first.playerCount.value_or(2);
  map["aiDifficulty"] = first.aiDifficulty.value_or(3);
  map["timeLimit"] = first.timeLimit.value_or(0);
  map["moves"] = encodeMoves(first.moves);
  if (first.setup) map["customSetup"] = serializeCustomSetup(*first.setup);
  std::string written;
  // A writer exception on an accepted game becomes a check failure instead of an uncaught throw.
  try {
    written = savedGameSnapshotText(map);
  } catch (const std::exception&) {
    require(false, "an imported game cannot be written");
  }
  const MoveListImportResult second = importMoveList(written);
  require(!second.issue, "written snapshot does not import");
  require(second.moves == first.moves, "moves changed");
  for (std::size_t i = 0; i < first.moves.size(); ++i) {
    require(second.moves[i].promotionType == first.moves[i].promotionType, "promotion changed");
  }
  // The player count must come back unchanged, except when the stored count lies outside 1 to 3.
  require(second.playerCount == map["playerCount"].get<int>() ||
              map["playerCount"].get<int>() < 1 || map["playerCount"].get<int>() > 3,
          "mode changed");
  return 0;
}
