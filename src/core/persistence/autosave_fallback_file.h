#pragma once

#include <QString>
#include <optional>

#include "core/persistence/saved_game_descriptor.h"

namespace zorvathan {

// Where the running game's autosave goes while the saved-games database cannot take it (a
// damaged file, a folder in its place): one JSON file beside the database, which is left
// untouched. A later write to the database removes the file, so when it exists it is newer than
// the database's autosave row.
class AutosaveFallbackFile {
 public:
  AutosaveFallbackFile() = delete;

  static QString filePath();
  // False, with the reason in the error log, when the file cannot be written either.
  static bool write(const StateMap& state, qint64 savedAtMs);
  // The kept autosave as a row of the saved-games list; none without a readable file.
  static std::optional<SavedGameDescriptor> read();
  static void remove();
};

}  // namespace zorvathan
