#pragma once

#include <QString>

#include "ui/kit/plain_screen.h"

namespace zorvathan {

class AppModel;

// The position editor; not in this build, so it shows its title and leads back.
class PositionEditorView : public PlainScreen {
  Q_OBJECT

 public:
  PositionEditorView(AppModel& model, const QString& title, bool freePlacementMode = false,
                     QWidget* parent = nullptr);

  bool freePlacementMode() const { return _freePlacementMode; }

 private:
  bool _freePlacementMode;
};

}  // namespace zorvathan
