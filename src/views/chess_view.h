#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

#include "logic/state_map_codecs.h"
#include "model/custom_game_setup.h"

namespace zorvathan {

class AppModel;
class ChessBoardWidget;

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

// The screen on which every game is played and reviewed.
class ChessView : public QWidget {
  Q_OBJECT

 public:
  explicit ChessView(AppModel& appModel, ChessViewArgs args = {}, QWidget* parent = nullptr);
  ~ChessView() override;

  AppModel& appModel() const { return _appModel; }
  const ChessViewArgs& args() const { return _args; }

 private:
  void _startGame();

  AppModel& _appModel;
  ChessViewArgs _args;
  ChessBoardWidget* _board = nullptr;
};

}  // namespace zorvathan
