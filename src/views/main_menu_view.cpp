/*
 * Builds the bare main menu widget and gives it a fixed object name.
 */
#include "views/main_menu_view.h"

namespace zorvathan {

MainMenuView::MainMenuView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("mainMenuView"));
}

}  // namespace zorvathan
