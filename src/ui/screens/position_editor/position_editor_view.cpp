#include "ui/screens/position_editor/position_editor_view.h"

namespace zorvathan {

PositionEditorView::PositionEditorView(AppModel&, const QString& title, bool freePlacementMode,
                                       QWidget* parent)
    : PlainScreen([title](const AppLocalizations&) { return title; }, parent),
      _freePlacementMode(freePlacementMode) {
  setObjectName(QStringLiteral("positionEditorView"));
}

}  // namespace zorvathan
