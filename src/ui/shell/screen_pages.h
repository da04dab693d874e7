#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "core/editor/hidden_setup_submission.h"
#include "core/persistence/state_map_codecs.h"
#include "rules/custom_game_setup.h"
#include "rules/player.h"

namespace zorvathan {

class AppModel;

// The pages one screen opens of another. Screens never include each other: a screen asks for
// a page here and pushes it, and only the root view's folder, which knows every screen, builds
// them. A change inside one screen then recompiles no other.

// What the screens that open a game hand to it; fixed once the screen exists.
struct ChessViewArgs {
  // Restore the autosave when the screen opens.
  bool resumeSavedGame = false;
  // Start a new custom game from this setup.
  std::optional<CustomGameSetup> customSetup;
  // Restore this game (a library entry or an imported game).
  std::optional<StateMap> savedState;
  // Keep the game AppModel already holds (a LAN or online match prepared by its own screen).
  bool keepSession = false;

  friend bool operator==(const ChessViewArgs&, const ChessViewArgs&) = default;
};

// What the openers of a single-side (hidden) setup pass besides the title.
struct PositionEditorOptions {
  std::optional<Player> initialPalettePlayerOverride;
  // The side whose hidden setup is edited; its primary action sends it.
  std::optional<Player> singleSidePlayer;
  // The network flow that takes the setup; without one the editor closes with the setup as
  // its route's result.
  QPointer<HiddenSetupSubmitter> submitter;
  QString submitLabelOverride;
  QString waitingTitleOverride;
  QString waitingBodyOverride;
};

std::unique_ptr<QWidget> makeGamePage(AppModel& model, ChessViewArgs args = {});
std::unique_ptr<QWidget> makePositionEditorPage(AppModel& model, const QString& title,
                                                bool freePlacementMode,
                                                PositionEditorOptions options = {});
std::unique_ptr<QWidget> makePlayMenuPage(AppModel& model);
std::unique_ptr<QWidget> makeSavedGamesPage(AppModel& model);
std::unique_ptr<QWidget> makeMistakeGamesPage(AppModel& model);
std::unique_ptr<QWidget> makeLanPage(AppModel& model);
std::unique_ptr<QWidget> makeOnlineLobbyPage(AppModel& model);
std::unique_ptr<QWidget> makeAboutPage(AppModel& model);

}  // namespace zorvathan
