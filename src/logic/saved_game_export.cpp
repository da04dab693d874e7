/*
 * Turns a saved game's state map into snapshot text; a game that cannot be read is logged and
 * yields an empty string instead of throwing.
 */
#include "logic/saved_game_export.h"

#include "logic/app_log.h"
#include "logic/snapshot_text.h"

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
