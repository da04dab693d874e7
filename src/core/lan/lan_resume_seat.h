#pragma once

#include <QString>
#include <optional>

namespace zorvathan {

// The guest's seat in a LAN match: the host's instance id and the match's token. Kept in a
// file beside the autosave, so that the same device takes its seat back after the game was
// closed or killed during the match.
struct LanResumeSeat {
  QString hostInstanceId;
  QString token;

  // The kept seat, or none (also when the file cannot be read).
  static std::optional<LanResumeSeat> load();
  // A failed write goes to the error log; the match plays on without it.
  static void store(const LanResumeSeat& seat);
  static void clear();
};

}  // namespace zorvathan
