#pragma once

#include <QString>
#include <optional>

#include "core/persistence/state_map_codecs.h"

namespace zorvathan {

// One row of the saved-games database as the screens see it.
struct SavedGameDescriptor {
  QString id;
  bool isAutosave = false;
  qint64 savedAtMs = 0;
  std::optional<QString> customName;
  // None when the stored text is empty or is not a JSON object.
  std::optional<StateMap> state;
  // The row holds a value of another type than the table's or no state that can be read: it is
  // listed so that it can be deleted, but it cannot be opened, shared or renamed.
  bool unreadable = false;

  bool isSetupPreset() const;
  int moveCount() const;
  bool isFinished() const;
  std::optional<int> playerCount() const;

  bool operator==(const SavedGameDescriptor&) const = default;
};

}  // namespace zorvathan
