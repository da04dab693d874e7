#pragma once

namespace zorvathan {

// Loads the game's Montserrat faces from the resources and makes them the application's font
// at 16 px. Called once, after the QApplication exists (by the game and by the widget tests).
void loadApplicationFonts();

}  // namespace zorvathan
