/*
 * Test double for HiddenSetupSubmitter. submit records each setup, optionally waits delayMs on a
 * single-shot QTimer awaited through QCoro, and then returns a result or throws according to
 * `answer`. The launch queries only read launchId and launchedAfter, and matchLaunchHandled counts
 * its calls, so a test scripts a launch by setting fields before or between calls.
 */
#pragma once

#include <QCoro/QCoroTimer>
#include <QTimer>
#include <optional>
#include <vector>

#include "core/editor/hidden_setup_submission.h"
#include "core/online/backend_api_exception.h"
#include "core/platform/online_request_abandoned.h"

namespace zorvathan {

// Stands in for a network flow's submit action: answers each setup as told, after an optional
// wait, and reports a launched match once `launchedAfter` is set.
class StandInSubmitter : public HiddenSetupSubmitter {
 public:
  enum class Answer { accept, wait, serverError, abandon };

  Answer answer = Answer::wait;
  int delayMs = 0;
  int launchId = 0;
  // Navigation is allowed only when this holds a value equal to the caller's baseline; empty means
  // no launch has happened yet.
  std::optional<int> launchedAfter;
  std::vector<CustomGameSetup> sent;
  int launchesHandled = 0;

  QCoro::Task<bool> submit(CustomGameSetup setup) override {
    // The setup is recorded before any wait, so sent already holds it while the coroutine is still
    // suspended.
    sent.push_back(setup);
    if (delayMs > 0) {
      QTimer timer;
      timer.setSingleShot(true);
      timer.start(delayMs);
      auto waiting = qCoro(timer).waitForTimeout();
      co_await std::move(waiting);
    }
    switch (answer) {
      case Answer::accept: co_return true;
      case Answer::wait: co_return false;
      case Answer::serverError:
        throw BackendApiException("Setup is not valid for this lobby.", 400,
                                  ApiErrorCode::unknown);
      case Answer::abandon: throw OnlineRequestAbandoned();
    }
    co_return false;
  }
  int matchLaunchId() const override { return launchId; }
  bool canNavigateToMatch(int baseline) const override {
    return launchedAfter && *launchedAfter == baseline;
  }
  void matchLaunchHandled() override { ++launchesHandled; }
};

}  // namespace zorvathan
