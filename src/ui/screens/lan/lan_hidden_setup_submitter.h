#pragma once

#include <QPointer>
#include <QString>
#include <optional>

#include "core/editor/hidden_setup_submission.h"
#include "rules/player.h"

namespace zorvathan {

class LanSessionController;

// The LAN session as the position editor's hidden-setup flow sees it: the editor's side goes to
// the session (the host keeps it, the guest sends it to the host) and the editor waits. A
// refusal while it waits (the host refuses the guest's half, the revealed setups do not make a
// game) comes as the session's error and makes the editor editable again. The editor never goes
// to the match itself: the LAN screen opens it in the editor's place.
class LanHiddenSetupSubmitter : public HiddenSetupSubmitter {
  Q_OBJECT

 public:
  LanHiddenSetupSubmitter(LanSessionController& session, Player side, QObject* parent = nullptr);

  QCoro::Task<bool> submit(CustomGameSetup setup) override;
  CustomGameSetup setupToSubmit(const PositionEditorModel& model) const override;
  int matchLaunchId() const override;
  bool canNavigateToMatch(int) const override { return false; }

 private:
  void _onSessionChanged();

  QPointer<LanSessionController> _session;
  Player _side;
  // The session's error as last seen, and how many errors have come up since this began.
  std::optional<QString> _seenError;
  int _errors = 0;
};

}  // namespace zorvathan
