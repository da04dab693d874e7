/*
 * Turns a saved game's state into shareable snapshot text, or into the empty string with an
 * error-log record when the text cannot be produced.
 */
#include "core/persistence/saved_game_export.h"

#include "core/persistence/snapshot_text.h"
#include "core/platform/app_log.h"

namespace zorvathan {

QString buildSavedGameSnapshot(const StateMap& state) {
  try {
    return QString::fromStdString(savedGameSnapshotText(state));
  } catch (const UnreadableSavedGame& error) {
    AppLog::record(AppErrorCode::savedGameExport, error);
    return {};
  }
}

}  // namespace zorvathan
