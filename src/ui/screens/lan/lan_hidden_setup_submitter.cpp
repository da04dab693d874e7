/*
 * Bridges the position editor's hidden-setup submission to a LAN session. submit hands the setup
 * to the session and turns a refusal into an exception. Session state changes become setupRefused
 * and matchLaunchChanged signals. An error counter is raised only for a session error that differs
 * from the last one seen, which lets submit tell whether a refusal came during its own send.
 */
#include "ui/screens/lan/lan_hidden_setup_submitter.h"

#include <stdexcept>

#include "core/editor/position_editor_model.h"
#include "core/lan/lan_session_controller.h"

namespace zorvathan {

namespace {

// Only the error status carries a message; any other status counts as no error, whatever
// errorMessage holds.
std::optional<QString> errorOf(const LanSessionState& state) {
  if (state.status != LanSessionStatus::error) return std::nullopt;
  return state.errorMessage;
}

}  // namespace

LanHiddenSetupSubmitter::LanHiddenSetupSubmitter(LanSessionController& session, Player side,
                                                 QObject* parent)
    : HiddenSetupSubmitter(parent),
      _session(&session),
      _side(side),
      _seenError(errorOf(session.state())) {
  // Starting from the session's current error keeps an error already present from counting as a
  // refusal.
  connect(&session, &LanSessionController::stateChanged, this,
          &LanHiddenSetupSubmitter::_onSessionChanged);
}

QCoro::Task<bool> LanHiddenSetupSubmitter::submit(CustomGameSetup setup) {
  QPointer<LanHiddenSetupSubmitter> self(this);
  if (!_session) throw std::runtime_error("The LAN session has ended.");
  const int errorsBefore = _errors;
  QCoro::Task<> sending = _session->submitHiddenCustomSetup(std::move(setup));
  co_await std::move(sending);
  if (!self) co_return false;
  // The session refused the setup at once (this side's own check, or the revealed setups).
  if (_errors > errorsBefore && _seenError) throw std::runtime_error(_seenError->toStdString());
  // When there is no refusal the result is false, because the LAN screen opens the match and this
  // submitter does not.
  co_return false;
}

CustomGameSetup LanHiddenSetupSubmitter::setupToSubmit(const PositionEditorModel& model) const {
  return sideOfSetup(model.buildSetup(), _side);
}

int LanHiddenSetupSubmitter::matchLaunchId() const {
  return _session ? _session->state().standardMatchLaunchId : 0;
}

void LanHiddenSetupSubmitter::_onSessionChanged() {
  if (!_session) return;
  const std::optional<QString> error = errorOf(_session->state());
  // The same message twice is not a new refusal. An error that clears and then comes back with the
  // same text is a new one, because _seenError is nullopt in between.
  const bool fresh = error && error != _seenError;
  _seenError = error;
  if (fresh) {
    ++_errors;
    emit setupRefused(*error);
  }
  emit matchLaunchChanged();
}

}  // namespace zorvathan
