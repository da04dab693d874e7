#include "ui/screens/online/online_lobby_view.h"

namespace zorvathan {

OnlineLobbyView::OnlineLobbyView(AppModel&, QWidget* parent)
    : PlainScreen([](const AppLocalizations& text) { return text.onlinePlay(); }, parent) {
  setObjectName(QStringLiteral("onlineLobbyView"));
}

}  // namespace zorvathan
