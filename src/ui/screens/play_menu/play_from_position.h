#pragma once

#include <qcoro/qcorotask.h>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

#include "core/persistence/state_map_codecs.h"
#include "core/settings/app_themes.h"
#include "rules/custom_game_setup.h"
#include "rules/game_end_reason.h"
#include "rules/move.h"
#include "rules/move_list_import.h"
#include "rules/player.h"

namespace zorvathan {

class AppLocalizations;
class AppModel;

// What the play-from-position dialog read: a hand setup request, a single position, or a whole
// game with the facts of its snapshot header.
struct PastedPosition {
  bool manualSetup = false;
  std::optional<CustomGameSetup> setup;
  std::optional<std::vector<Move>> moves;
  std::optional<int> playerCount;
  std::optional<int> aiDifficulty;
  std::optional<int> timeLimit;
  std::optional<int> viewMoveIndex;
  std::optional<std::int64_t> player1TimeLeftMs;
  std::optional<std::int64_t> player2TimeLeftMs;
  bool finished = false;
  bool stalemate = false;
  GameEndReason endReason = GameEndReason::none;
  std::optional<Player> resultWinner;

  friend bool operator==(const PastedPosition&, const PastedPosition&) = default;
};

// The dialog's own answer; refusedPaste when a paste would make the text longer than the import
// limit.
enum class PlayFromPositionChoice { cancel, manualSetup, submit, refusedPaste };

// The longest clock a pasted game may bring, in minutes.
inline constexpr int kLongestImportedTimeLimit = 180;

// Whether clipboard text is worth putting into the field before the dialog opens.
bool looksPastable(const std::optional<QString>& text);

// A successful move-list import as a dialog result. The header values come from pasted text and
// are brought into range: an unknown mode is dropped, the engine level is held to 1..5, the time
// limit to 0..kLongestImportedTimeLimit minutes and each clock to 0..the time limit.
PastedPosition pastedPositionFromImport(const MoveListImportResult& result);

// Reads the typed text: a move list or snapshot, else a FEN or a "#fen=" link. Gives the result
// or the localized error message.
struct PastedTextReading {
  std::optional<PastedPosition> position;
  QString error;
};
PastedTextReading readPastedText(const QString& typed, const AppLocalizations& text);

// Asks for the text (pre-filled from the clipboard), reads it and reports errors until it reads
// or the user gives up; none on cancel or when `context` goes away meanwhile.
QCoro::Task<std::optional<PastedPosition>> showPlayFromPositionDialog(QWidget* context,
                                                                      AppTheme theme);

// The state map of an imported game: values the text does not give come from AppModel.
StateMap importedGameStateFor(const PastedPosition& position, const AppModel& model);

}  // namespace zorvathan
