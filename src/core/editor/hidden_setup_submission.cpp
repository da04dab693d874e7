/*
 * Drives one editor's submission of a hidden setup through a HiddenSetupSubmitter, tracking
 * sending, waiting and the queued move to the match. submit records the submitter's launch id as a
 * baseline, awaits the submitter and maps its answer or exception to an Outcome. A false answer
 * enters the waiting state. While waiting, the constructor's connections either queue navigation
 * once canNavigateToMatch agrees, or leave waiting on a later refusal and pass the reason on.
 */
#include "core/editor/hidden_setup_submission.h"

#include <memory>
#include <optional>

#include "core/editor/position_editor_model.h"
#include "core/platform/app_log.h"
#include "core/platform/online_request_abandoned.h"

namespace zorvathan {

CustomGameSetup HiddenSetupSubmitter::sideOfSetup(const CustomGameSetup& whole, Player side) {
  CustomGameSetup local;
  local.rulesProfile = whole.rulesProfile;
  local.sideToMove = Player::player1;
  for (const ChessPiecePtr& piece : whole.pieces) {
    // Null pieces are skipped; each kept piece is a fresh copy, so later edits to the whole setup
    // do not reach the sent one.
    if (piece && piece->player == side) local.pieces.push_back(std::make_shared<ChessPiece>(*piece));
  }
  return local;
}

CustomGameSetup HiddenSetupSubmitter::setupToSubmit(const PositionEditorModel& model) const {
  return model.buildSetup();
}

QString HiddenSetupSubmitter::refusalText(const std::exception& error) const {
  return QString::fromUtf8(error.what());
}

HiddenSetupSubmission::HiddenSetupSubmission(HiddenSetupSubmitter& submitter, QObject* parent)
    : QObject(parent), _submitter(&submitter) {
  connect(&submitter, &HiddenSetupSubmitter::matchLaunchChanged, this,
          &HiddenSetupSubmission::_queueMatchNavigationIfReady);
  connect(&submitter, &HiddenSetupSubmitter::setupRefused, this, [this](const QString& reason) {
    // Once navigation is queued, a late refusal neither leaves the waiting state nor is reported.
    if (!_waiting || _navigationQueued) return;
    _waiting = false;
    emit stateChanged();
    emit refusedWhileWaiting(reason);
  });
}

QCoro::Task<HiddenSetupSubmission::Result> HiddenSetupSubmission::submit(CustomGameSetup setup) {
  // The object may be destroyed during the await; self is checked before members are touched
  // again.
  QPointer<HiddenSetupSubmission> self(this);
  // A second submit while one is running answers gone without sending.
  if (!_submitter || _submitting) co_return Result{Outcome::gone, {}};
  _submitting = true;
  _waiting = false;
  emit stateChanged();
  // Taken before sending, so a launch during the send counts as newer than the baseline.
  _launchBaselineId = _submitter->matchLaunchId();

  bool accepted = false;
  bool abandoned = false;
  std::optional<QString> refusal;
  try {
    QCoro::Task<bool> sending = _submitter->submit(std::move(setup));
    accepted = co_await std::move(sending);
  } catch (const OnlineRequestAbandoned&) {
    abandoned = true;
  } catch (const std::exception& error) {
    AppLog::record(AppErrorCode::setupSubmit, error);
    // After the await the submitter may have gone, leaving _submitter null, so the error's own
    // text is used then.
    refusal = self && self->_submitter ? self->_submitter->refusalText(error)
                                       : QString::fromUtf8(error.what());
  }
  if (!self) co_return Result{Outcome::gone, {}};
  _submitting = false;
  if (abandoned || refusal || accepted) {
    emit stateChanged();
    if (abandoned) co_return Result{Outcome::abandoned, {}};
    if (refusal) co_return Result{Outcome::refused, *refusal};
    co_return Result{Outcome::accepted, {}};
  }
  _waiting = true;
  emit stateChanged();
  // A matchLaunchChanged that fired during the send was ignored because _waiting was false, so
  // readiness is checked at once.
  _queueMatchNavigationIfReady();
  co_return Result{Outcome::waiting, {}};
}

void HiddenSetupSubmission::_queueMatchNavigationIfReady() {
  if (!_waiting || _navigationQueued || !_submitter) return;
  if (!_submitter->canNavigateToMatch(_launchBaselineId)) return;
  // Never reset, so matchNavigationReady fires at most once per submission object.
  _navigationQueued = true;
  emit matchNavigationReady();
}

}  // namespace zorvathan
