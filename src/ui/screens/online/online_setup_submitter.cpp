/*
 * Hands the position editor's hidden-setup steps to the online controller for one lobby and user.
 * submit serializes the setup, sends it, and finds this user's summary in the returned lobby; if
 * the setup is valid and not yet locked, it marks the user ready in the same call. refusalText
 * turns the resulting errors into localized text. The controller's changed signal is relayed as
 * matchLaunchChanged. The editor then asks canNavigateToMatch, which checks sessionReadyToPlay,
 * and calls matchLaunchHandled to run onLaunch.
 */
#include "ui/screens/online/online_setup_submitter.h"

#include <stdexcept>

#include "core/editor/position_editor_model.h"
#include "core/online/backend_api_exception.h"
#include "core/online/online_pvp_controller.h"
#include "core/persistence/game_state_storage.h"
#include "ui/screens/online/online_lobby_presenter.h"

namespace zorvathan {

namespace {

// The server kept the setup but did not find it valid, so it cannot be locked in.
class SetupNotValidError : public std::runtime_error {
 public:
  SetupNotValidError() : std::runtime_error("The server found the setup not valid.") {}
};

}  // namespace

OnlineSetupSubmitter::OnlineSetupSubmitter(OnlinePvpController& controller, QString lobbyId,
                                           QString userId, Player side, AppLocalizations text,
                                           std::function<void()> onLaunch, QObject* parent)
    : HiddenSetupSubmitter(parent),
      _controller(&controller),
      _lobbyId(std::move(lobbyId)),
      _userId(std::move(userId)),
      _side(side),
      _text(std::move(text)),
      _onLaunch(std::move(onLaunch)) {
  connect(&controller, &OnlinePvpController::changed, this,
          &HiddenSetupSubmitter::matchLaunchChanged);
}

QCoro::Task<bool> OnlineSetupSubmitter::submit(CustomGameSetup setup) {
  QPointer<OnlinePvpController> controller = _controller;
  // Every path that finishes returns false, here and below; a successful submission is shown only
  // by the absence of an exception.
  if (!controller) co_return false;
  const QString lobbyId = _lobbyId;
  const QString userId = _userId;
  const QString text = QString::fromStdString(GameStateStorage::serializeCustomSetup(setup));
  try {
    QCoro::Task<BackendLobby> submitting = controller->submitSetup(lobbyId, text);
    const BackendLobby lobby = co_await std::move(submitting);
    const BackendLobbySetupSummary* own = OnlineLobbyPresenter::ownSetup(lobby, userId);
    if (own && own->isValid && !own->isLocked) {
      // Checked again because the controller may have been destroyed while the submission was
      // awaited.
      if (!controller) co_return false;
      QCoro::Task<BackendLobby> locking = controller->markReady(lobbyId);
      co_await std::move(locking);
    } else if (!own || !own->isValid) {
      // Waiting for the other player would never end: say so and keep the setup editable.
      throw SetupNotValidError();
    }
  } catch (const BackendApiException& refusal) {
    // A setup the server already holds as locked counts as done. Every other backend refusal is
    // rethrown, as is SetupNotValidError.
    if (refusal.code != ApiErrorCode::setupAlreadyLocked) throw;
  }
  co_return false;
}

CustomGameSetup OnlineSetupSubmitter::setupToSubmit(const PositionEditorModel& model) const {
  return sideOfSetup(model.buildSetup(), _side);
}

QString OnlineSetupSubmitter::refusalText(const std::exception& error) const {
  if (dynamic_cast<const SetupNotValidError*>(&error)) return _text.onlineLobbyStatusNotValid();
  return localizeOnlineError(_text, error);
}

bool OnlineSetupSubmitter::canNavigateToMatch(int) const {
  // Only a started, unfinished session belonging to this lobby, with its initial position
  // revealed, allows opening the match. The int argument is ignored.
  return _controller && sessionReadyToPlay(*_controller);
}

bool OnlineSetupSubmitter::sessionReadyToPlay(const OnlinePvpController& controller) {
  const std::optional<BackendLobby>& lobby = controller.lobby();
  const std::optional<BackendGameSession>& session = controller.session();
  return lobby && lobby->startedGameSessionId && session &&
         session->id == *lobby->startedGameSessionId && !session->completedAtUtc &&
         controller.revealedInitialFen();
}

void OnlineSetupSubmitter::matchLaunchHandled() {
  if (_onLaunch) _onLaunch();
}

}  // namespace zorvathan
