/*
 * Tests the email link and the move-history actions dialog. MailLinkTest checks that subject and
 * body are percent-encoded as URI components after "mailto:" and the support address.
 * copySnapshotAndLaunchEmail is checked for writing the clipboard before opening the link. The
 * fixture plays three moves and empties the clipboard. Tests swap MoveHistoryActions' static link
 * opener and haptic hooks, and the fixture's destructor resets both. notices reads the messages of
 * the StatusToasts on the shell's overlay layer, which is how the tests see confirmations and
 * errors.
 */
#include "ui/screens/game/history_actions.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include "core/platform/app_log.h"
#include "dialog_harness.h"
#include "support/game_test_support.h"
#include "support/widget_test_support.h"
#include "ui/kit/status_overlay.h"
#include "ui/shell/overlay_layer.h"

namespace zorvathan {
namespace {

using testing::DialogHarness;
using testing::pumpEvents;
using testing::pumpUntil;
using testing::start;

QStringList notices(DialogHarness& harness) {
  QStringList shown;
  for (StatusToast* toast : harness.shell().overlayLayer()->findChildren<StatusToast*>()) {
    shown.append(toast->message());
  }
  return shown;
}

struct EncodingCase {
  const char* name;
  QString body;
  QString subject;
  QString expected;
};

class MailLinkTest : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(MailLinkTest, EncodesSubjectAndBodyAsUriComponents) {
  const EncodingCase& c = GetParam();
  const QUrl link = buildAnalysisSnapshotEmailUri(c.body, c.subject);
  // Compared in FullyEncoded form, so any character the builder leaves unescaped shows up
  // literally.
  EXPECT_EQ(link.toString(QUrl::FullyEncoded),
            QStringLiteral("mailto:") + supportEmailAddress() + c.expected);
  EXPECT_TRUE(link.isValid());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MailLinkTest,
    ::testing::Values(
        EncodingCase{"subjectBlanks", "x", "Zorvathan Analysis Snapshot",
                     "?subject=Zorvathan%20Analysis%20Snapshot&body=x"},
        EncodingCase{"lineBreaksAndLinkSyntax", "Moves:\n1. e4 & d5=Q? #/", "s",
                     "?subject=s&body=Moves%3A%0A1.%20e4%20%26%20d5%3DQ%3F%20%23%2F"},
        EncodingCase{"keptMarks", "a-b_c.d!e~f*g'h(i)", "s", "?subject=s&body=a-b_c.d!e~f*g'h(i)"},
        EncodingCase{"utf8", QStringLiteral("ش+%"), "s", "?subject=s&body=%D8%B4%2B%25"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MailLink, TheSnapshotGoesToTheClipboardBeforeTheLinkOpens) {
  QStringList steps;
  auto launched = start(copySnapshotAndLaunchEmail(
      [&](QString text) -> QCoro::Task<> {
        steps.append(QStringLiteral("write ") + text);
        co_return;
      },
      [&](const QUrl& url) {
        steps.append(QStringLiteral("open ") + url.toString(QUrl::FullyEncoded));
        // The opener reports failure, so the returned value must be false while the clipboard
        // write has still happened.
        return false;
      },
      QStringLiteral("snap"), QStringLiteral("subj")));
  ASSERT_TRUE(pumpUntil([&] { return launched->done(); }));
  EXPECT_FALSE(*launched->value);
  ASSERT_EQ(steps.size(), 2);
  // The clipboard write is recorded first, so the text is already there when the mail program
  // opens.
  EXPECT_EQ(steps[0], "write snap");
  EXPECT_TRUE(steps[1].endsWith("?subject=subj&body=snap"));
}

class HistoryActionsTest : public ::testing::Test {
 protected:
  HistoryActionsTest() {
    // Three moves, so the snapshot's move list reads "1. e4 e5 2. Nf3".
    harness.startTwoPlayerGame({"e2e4", "e7e5", "g1f3"});
    // An empty clipboard lets the cancel and missing-game tests prove that nothing was copied.
    QGuiApplication::clipboard()->clear();
  }
  ~HistoryActionsTest() override {
    // The hooks are static and capture test locals, so they must be reset before those locals are
    // gone.
    MoveHistoryActions::setLinkOpener({});
    MoveHistoryActions::setHapticImpact({});
  }

  DialogHarness harness;
};

TEST_F(HistoryActionsTest, CopyPutsTheSnapshotOnTheClipboardAndConfirms) {
  int impacts = 0;
  MoveHistoryActions::setHapticImpact([&] { ++impacts; });
  auto dialog = start(MoveHistoryActions::showDialog(harness.screen()));
  pumpEvents();
  EXPECT_EQ(harness.shownButtons(),
            QStringList({"move-history-copy", "move-history-email", "move-history-cancel"}));
  ASSERT_TRUE(harness.press("move-history-copy"));
  ASSERT_TRUE(pumpUntil([&] { return dialog->done(); }));
  const QString copied = QGuiApplication::clipboard()->text();
  EXPECT_TRUE(copied.startsWith("Zorvathan Analysis Snapshot\n")) << copied.toStdString();
  EXPECT_TRUE(copied.contains("1. e4 e5 2. Nf3")) << copied.toStdString();
  EXPECT_EQ(impacts, 1);
  EXPECT_EQ(notices(harness), QStringList({"Analysis snapshot copied"}));
}

TEST_F(HistoryActionsTest, EmailOpensTheMailLinkAfterCopying) {
  QList<QUrl> opened;
  MoveHistoryActions::setLinkOpener([&](const QUrl& url) {
    // Checked inside the opener, so the clipboard must already hold the snapshot when the link
    // opens.
    EXPECT_FALSE(QGuiApplication::clipboard()->text().isEmpty());
    opened.append(url);
    return true;
  });
  auto dialog = start(MoveHistoryActions::showDialog(harness.screen()));
  pumpEvents();
  ASSERT_TRUE(harness.press("move-history-email"));
  ASSERT_TRUE(pumpUntil([&] { return dialog->done(); }));
  ASSERT_EQ(opened.size(), 1);
  const QString link = opened[0].toString(QUrl::FullyEncoded);
  // The body begins with the snapshot's first line, "Zorvathan Analysis Snapshot", encoded.
  EXPECT_TRUE(link.startsWith("mailto:" + supportEmailAddress() +
                              "?subject=Zorvathan%20Analysis%20Snapshot&body=Zorvathan%20"));
  EXPECT_EQ(notices(harness), QStringList({"Analysis snapshot copied"}));
}

TEST_F(HistoryActionsTest, WithoutAMailProgramTheUserIsToldAndTheSnapshotIsStillCopied) {
  MoveHistoryActions::setLinkOpener([](const QUrl&) { return false; });
  // The haptic hook throws, yet both notices are expected, so a failing vibration stops neither
  // the copy nor the report.
  MoveHistoryActions::setHapticImpact([] { throw std::runtime_error("no motor"); });
  auto sending = start(MoveHistoryActions::sendSnapshotByEmail(harness.screen(), harness.model()));
  ASSERT_TRUE(pumpUntil([&] { return sending->done(); }));
  EXPECT_TRUE(QGuiApplication::clipboard()->text().startsWith("Zorvathan Analysis Snapshot"));
  EXPECT_EQ(notices(harness), QStringList({"Analysis snapshot copied", "No email app available"}));
}

TEST_F(HistoryActionsTest, CancelAndTheBarrierDoNothing) {
  for (bool useBarrier : {false, true}) {
    auto dialog = start(MoveHistoryActions::showDialog(harness.screen()));
    pumpEvents();
    if (useBarrier) {
      // A click at (3,3) on the route, in its corner, closes the dialog the same way Cancel does,
      // without copying.
      QTest::mouseClick(harness.dialogs().routes().back(), Qt::LeftButton, {}, QPoint(3, 3));
      pumpEvents();
    } else {
      ASSERT_TRUE(harness.press("move-history-cancel"));
    }
    ASSERT_TRUE(pumpUntil([&] { return dialog->done(); }));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
    EXPECT_TRUE(notices(harness).isEmpty());
  }
}

TEST_F(HistoryActionsTest, AGameThatWentAwayGivesNothingToCopy) {
  auto dialog = start(MoveHistoryActions::showDialog(harness.screen()));
  pumpEvents();
  // The game is left while the dialog is still open, so pressing Copy afterwards finds no game to
  // copy.
  harness.model().exitChessView(true);
  ASSERT_TRUE(harness.press("move-history-copy"));
  ASSERT_TRUE(pumpUntil([&] { return dialog->done(); }));
  EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
  EXPECT_TRUE(notices(harness).isEmpty());

  // And without a game the dialog does not open at all.
  auto none = start(MoveHistoryActions::showDialog(harness.screen()));
  pumpEvents();
  // With no game, the task finishes at once and no dialog ever appears.
  EXPECT_TRUE(none->done());
  EXPECT_EQ(harness.openDialogs(), 0);
}

}  // namespace
}  // namespace zorvathan
