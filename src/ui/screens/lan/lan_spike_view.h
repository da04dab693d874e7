#pragma once

#include "ui/kit/plain_screen.h"

namespace zorvathan {

class AppModel;

// The LAN play screen; LAN play is not in this build, so it shows its title and leads back.
class LanSpikeView : public PlainScreen {
  Q_OBJECT

 public:
  explicit LanSpikeView(AppModel& model, QWidget* parent = nullptr);
};

}  // namespace zorvathan
