#include "ui/screens/lan/lan_spike_view.h"

namespace zorvathan {

LanSpikeView::LanSpikeView(AppModel&, QWidget* parent)
    : PlainScreen([](const AppLocalizations& text) { return text.localNetwork(); }, parent) {
  setObjectName(QStringLiteral("lanSpikeView"));
}

}  // namespace zorvathan
