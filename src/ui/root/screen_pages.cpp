/*
 * Builds each page of the app as a widget that the caller owns. Every factory creates one screen
 * view bound to the shared AppModel and returns it as a unique_ptr, so the navigation code can
 * make any page from these functions without including the screen headers.
 */
#include "ui/shell/screen_pages.h"

#include "ui/screens/game/chess_view.h"
#include "ui/screens/info/about_view.h"
#include "ui/screens/lan/lan_spike_view.h"
#include "ui/screens/library/mistake_games_view.h"
#include "ui/screens/library/saved_games_view.h"
#include "ui/screens/online/online_lobby_view.h"
#include "ui/screens/play_menu/play_menu_view.h"
#include "ui/screens/position_editor/position_editor_view.h"

namespace zorvathan {

// The arguments arrive by value and are moved into the view, so a caller that passes an lvalue
// keeps its own copy.
std::unique_ptr<QWidget> makeGamePage(AppModel& model, ChessViewArgs args) {
  return std::make_unique<ChessView>(model, std::move(args));
}

std::unique_ptr<QWidget> makePositionEditorPage(AppModel& model, const QString& title,
                                                bool freePlacementMode,
                                                PositionEditorOptions options) {
  // The options are moved into the editor, while the title and the free-placement flag are passed
  // on as given.
  return std::make_unique<PositionEditorView>(model, title, freePlacementMode, std::move(options));
}

std::unique_ptr<QWidget> makePlayMenuPage(AppModel& model) {
  return std::make_unique<PlayMenuView>(model);
}

std::unique_ptr<QWidget> makeSavedGamesPage(AppModel& model) {
  return std::make_unique<SavedGamesView>(model);
}

std::unique_ptr<QWidget> makeMistakeGamesPage(AppModel& model) {
  return std::make_unique<MistakeGamesView>(model);
}

std::unique_ptr<QWidget> makeLanPage(AppModel& model) {
  return std::make_unique<LanSpikeView>(model);
}

std::unique_ptr<QWidget> makeOnlineLobbyPage(AppModel& model) {
  return std::make_unique<OnlineLobbyView>(model);
}

std::unique_ptr<QWidget> makeAboutPage(AppModel& model) {
  return std::make_unique<AboutView>(model);
}

}  // namespace zorvathan
