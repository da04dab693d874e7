/*
 * Drives HiddenSetupSubmission against a StandInSubmitter whose answer, delay and launch ids each
 * test sets. A submit passes through a submitting state, then ends as accepted, waiting, refused
 * or abandoned. While waiting, the submitter's setupRefused and matchLaunchChanged signals either
 * reopen the setup or lead to a single matchNavigationReady. That signal is judged against the
 * launch id recorded at submit time. The last test deletes the submission mid-flight and expects
 * the gone outcome.
 */
#include <gtest/gtest.h>

#include <QTimer>
#include <functional>

#include "core/editor/hidden_setup_submission.h"
#include "core/online/backend_api_exception.h"
#include "core/platform/app_log.h"
#include "core/platform/online_request_abandoned.h"
#include "stand_in_submitter.h"
#include "support/test_support.h"

namespace zorvathan {
namespace {

using testing::awaitTask;
using Outcome = HiddenSetupSubmission::Outcome;

struct SubmitCase {
  const char* name;
  StandInSubmitter::Answer answer;
  Outcome outcome;
  bool waiting;
  bool logged;
};

TEST(HiddenSetupSubmissionTest, EachAnswerOfTheSubmitAction) {
  const std::vector<SubmitCase> cases = {
      {"accepted: the editor closes with the setup", StandInSubmitter::Answer::accept,
       Outcome::accepted, false, false},
      {"sent: the editor waits", StandInSubmitter::Answer::wait, Outcome::waiting, true, false},
      {"a server error: shown, editable again", StandInSubmitter::Answer::serverError,
       Outcome::refused, false, true},
      {"abandoned: editable again, silently", StandInSubmitter::Answer::abandon, Outcome::abandoned,
       false, false},
  };
  for (const SubmitCase& c : cases) {
    SCOPED_TRACE(c.name);
    StandInSubmitter submitter;
    submitter.answer = c.answer;
    HiddenSetupSubmission submission(submitter);
    // The first stateChanged must arrive while submitting is set; later emissions record it
    // cleared again.
    std::vector<bool> submittingSeen;
    QObject::connect(&submission, &HiddenSetupSubmission::stateChanged, &submission,
                     [&] { submittingSeen.push_back(submission.submitting()); });
    // The log is compared only by length before and after; the server-error row is the one
    // expected to add to it.
    const QString logBefore = AppLog::dump();
    const HiddenSetupSubmission::Result result = awaitTask(submission.submit(CustomGameSetup{}));
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_FALSE(submission.submitting());
    EXPECT_EQ(submission.waiting(), c.waiting);
    ASSERT_FALSE(submittingSeen.empty());
    EXPECT_TRUE(submittingSeen.front()) << "submitting is shown while the action runs";
    // Each answer, abandon included, follows exactly one call to the submitter.
    EXPECT_EQ(submitter.sent.size(), 1u);
    if (c.outcome == Outcome::refused) {
      EXPECT_EQ(result.reason, QStringLiteral("Setup is not valid for this lobby."));
    }
    EXPECT_EQ(AppLog::dump().size() > logBefore.size(), c.logged);
  }
}

TEST(HiddenSetupSubmissionTest, ARefusalWhileWaitingMakesTheSetupEditableAgain) {
  StandInSubmitter submitter;
  submitter.answer = StandInSubmitter::Answer::wait;
  HiddenSetupSubmission submission(submitter);
  ASSERT_EQ(awaitTask(submission.submit(CustomGameSetup{})).outcome, Outcome::waiting);
  QStringList refused;
  QObject::connect(&submission, &HiddenSetupSubmission::refusedWhileWaiting,
                   [&refused](const QString& reason) { refused.append(reason); });
  // The refusal comes from the submitter after submit has already returned waiting, so it reaches
  // the submission only through the signal.
  emit submitter.setupRefused(QStringLiteral("White's army weighs 40."));
  EXPECT_FALSE(submission.waiting());
  EXPECT_EQ(refused, QStringList{QStringLiteral("White's army weighs 40.")});
  // Sent again, it waits again.
  EXPECT_EQ(awaitTask(submission.submit(CustomGameSetup{})).outcome, Outcome::waiting);
  EXPECT_TRUE(submission.waiting());
}

TEST(HiddenSetupSubmissionTest, TheLaunchedMatchIsGoneToOnceHoweverOftenTheFlowNotifies) {
  StandInSubmitter submitter;
  submitter.answer = StandInSubmitter::Answer::wait;
  submitter.launchId = 4;
  HiddenSetupSubmission submission(submitter);
  int ready = 0;
  QObject::connect(&submission, &HiddenSetupSubmission::matchNavigationReady,
                   [&ready] { ++ready; });
  // Before any submit, neither a launch change nor a launchedAfter value leads to navigation.
  emit submitter.matchLaunchChanged();
  submitter.launchedAfter = 4;
  emit submitter.matchLaunchChanged();
  EXPECT_EQ(ready, 0) << "nothing before the setup is sent";

  submitter.launchedAfter.reset();
  ASSERT_EQ(awaitTask(submission.submit(CustomGameSetup{})).outcome, Outcome::waiting);
  // Submit records the submitter's launchId, 4, as the baseline that later launch notifications
  // are matched against.
  EXPECT_EQ(submission.launchBaselineId(), 4);
  emit submitter.matchLaunchChanged();
  // With launchedAfter cleared, a launch notification after the submit still leads nowhere.
  EXPECT_EQ(ready, 0);
  submitter.launchedAfter = 4;
  // Five notifications with launchedAfter at 4 produce one navigation; once it is queued, repeats
  // emit nothing more.
  for (int i = 0; i < 5; ++i) emit submitter.matchLaunchChanged();
  EXPECT_EQ(ready, 1);
  EXPECT_TRUE(submission.matchNavigationQueued());
  emit submitter.setupRefused(QStringLiteral("late"));
  EXPECT_TRUE(submission.waiting()) << "a refusal after the launch changes nothing";
}

TEST(HiddenSetupSubmissionTest, AMatchAlreadyLaunchedWhenTheAnswerComesIsGoneToAtOnce) {
  StandInSubmitter submitter;
  submitter.answer = StandInSubmitter::Answer::wait;
  // launchedAfter is set before submit, so the launch is already known when the waiting answer
  // arrives and navigation is signalled inside submit.
  submitter.launchedAfter = 0;
  HiddenSetupSubmission submission(submitter);
  int ready = 0;
  QObject::connect(&submission, &HiddenSetupSubmission::matchNavigationReady,
                   [&ready] { ++ready; });
  ASSERT_EQ(awaitTask(submission.submit(CustomGameSetup{})).outcome, Outcome::waiting);
  EXPECT_EQ(ready, 1);
}

TEST(HiddenSetupSubmissionTest, ASubmissionThatGoesWhileItWaitsTouchesNothing) {
  StandInSubmitter submitter;
  submitter.answer = StandInSubmitter::Answer::wait;
  submitter.delayMs = 50;
  auto submission = std::make_unique<HiddenSetupSubmission>(submitter);
  QCoro::Task<HiddenSetupSubmission::Result> running = submission->submit(CustomGameSetup{});
  QTimer::singleShot(10, [&] { submission.reset(); });
  EXPECT_EQ(awaitTask(std::move(running)).outcome, Outcome::gone);
}

}  // namespace
}  // namespace zorvathan
