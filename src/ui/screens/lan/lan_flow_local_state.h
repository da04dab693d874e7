#pragma once

#include <QObject>
#include <QString>
#include <optional>

namespace zorvathan {

class AppLocalizations;

// What the LAN screen itself remembers during one visit: the names it sends, whether the user
// chose to join, and which match and hidden-setup launches it has already opened, so that a
// rebuild never opens the same one twice.
class LanFlowLocalState : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  const QString& hostName() const { return _hostName; }
  const QString& guestName() const { return _guestName; }
  bool joinFlowStarted() const { return _joinFlowStarted; }
  int handledLaunchId() const { return _handledLaunchId; }
  int claimedLaunchId() const { return _claimedLaunchId; }
  int handledHiddenSetupLaunchId() const { return _handledHiddenSetupLaunchId; }
  int openHiddenSetupEditorLaunchId() const { return _openHiddenSetupEditorLaunchId; }
  const std::optional<QString>& autoJoinServiceId() const { return _autoJoinServiceId; }
  bool localizedDefaultsApplied() const { return _localizedDefaultsApplied; }

  // Fills the two names once, in the screen's language. Does not notify.
  void applyLocalizedDefaults(const AppLocalizations& text);
  void startGuestJoin();
  void restartGuestDiscovery();
  void setAutoJoinServiceId(const QString& id);
  // True when this launch is new: it was neither handled nor claimed before.
  bool claimLaunchNavigation(int launchId);
  void markLaunchHandled(int launchId) { _handledLaunchId = launchId; }
  void markHiddenSetupLaunchHandled(int launchId) { _handledHiddenSetupLaunchId = launchId; }
  void markGuestHiddenSetupEditorOpening(int launchId) { _openHiddenSetupEditorLaunchId = launchId; }
  void markGuestHiddenSetupEditorClosed(int launchId);

 signals:
  void changed();

 private:
  QString _hostName;
  QString _guestName;
  bool _joinFlowStarted = false;
  int _handledLaunchId = 0;
  int _claimedLaunchId = 0;
  int _handledHiddenSetupLaunchId = 0;
  int _openHiddenSetupEditorLaunchId = 0;
  std::optional<QString> _autoJoinServiceId;
  bool _localizedDefaultsApplied = false;
};

}  // namespace zorvathan
