#pragma once

#include <QPointer>
#include <QString>
#include <functional>

#include "core/editor/hidden_setup_submission.h"
#include "core/online/online_pvp_controller.h"
#include "l10n/app_localizations.h"
#include "rules/player.h"

namespace zorvathan {



// The game server as the position editor's hidden-setup flow sees it: Ready sends the side's
// pieces to the lobby and, when the server finds them valid, locks them in with the same press.
// The editor then waits until the server has started the session and revealed both armies;
// `onLaunch` prepares the match just before the editor opens it.
class OnlineSetupSubmitter : public HiddenSetupSubmitter {
  Q_OBJECT

 public:
  OnlineSetupSubmitter(OnlinePvpController& controller, QString lobbyId, QString userId,
                       Player side, AppLocalizations text, std::function<void()> onLaunch,
                       QObject* parent = nullptr);

  QCoro::Task<bool> submit(CustomGameSetup setup) override;
  CustomGameSetup setupToSubmit(const PositionEditorModel& model) const override;
  QString refusalText(const std::exception& error) const override;
  bool canNavigateToMatch(int) const override;
  void matchLaunchHandled() override;

  // Whether the controller holds the started session of this lobby with both armies revealed,
  // so that a match can be set up from it.
  static bool sessionReadyToPlay(const OnlinePvpController& controller);

 private:
  QPointer<OnlinePvpController> _controller;
  QString _lobbyId;
  QString _userId;
  Player _side;
  AppLocalizations _text;
  std::function<void()> _onLaunch;
};

}  // namespace zorvathan
