#pragma once

#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

#include "ui/screens/game/status_banner_overlay.h"

namespace zorvathan {

class AppModel;

// The game screen's banner for a LAN match: the lost peer and what is being done about it,
// with the way back to the main menu (and, after a failed recovery, a reconnect for the guest),
// the match's short notices, and the countdown of a pause. Its one-second timer ends a pause
// whose time is up. Outside LAN matches it shows nothing. Its identity is "title:body:primary
// label".
class LanStatusOverlay : public StatusBannerOverlay {
  Q_OBJECT

 public:
  struct Action {
    QString label;
    std::function<void()> run;
  };
  struct Message {
    QString title;
    QString body;
    bool isError = false;
    std::function<std::optional<int>()> countdown;
    std::optional<Action> primary;
    std::optional<Action> secondary;
  };

  explicit LanStatusOverlay(AppModel& model, QWidget* parent = nullptr);

  // What the model calls for now; none outside a LAN match's issue or notice.
  std::optional<Message> currentMessage();

 protected:
  void refresh() override;

 private:
  AppModel& _model;
  QTimer _tick;
};

}  // namespace zorvathan
