#pragma once

#include <QWidget>

namespace zorvathan {

// The main menu screen; the first screen once the tutorial was seen.
class MainMenuView : public QWidget {
  Q_OBJECT

 public:
  explicit MainMenuView(QWidget* parent = nullptr);
};

}  // namespace zorvathan
