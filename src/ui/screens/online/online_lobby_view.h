#pragma once

#include "ui/kit/plain_screen.h"

namespace zorvathan {

class AppModel;

// The online lobby; online play is not in this build, so it shows its title and leads back.
class OnlineLobbyView : public PlainScreen {
  Q_OBJECT

 public:
  explicit OnlineLobbyView(AppModel& model, QWidget* parent = nullptr);
};

}  // namespace zorvathan
