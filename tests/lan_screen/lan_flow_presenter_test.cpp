// The LAN screen's titles, status texts, banner and exit rule, from the session's state.
#include <gtest/gtest.h>

#include "l10n/localization_lookup.h"
#include "ui/kit/lan_flow_presenter.h"

namespace zorvathan {
namespace {

using namespace LanFlowPresenter;

AppLocalizations english() {
  return lookupAppLocalizations(QLocale(QLocale::English));
}

LanSessionState stateOf(LanSessionStatus status, LanSessionPhase phase, bool isHost,
                        bool hiddenSetup = false) {
  LanSessionState state;
  state.status = status;
  state.phase = phase;
  state.isHost = isHost;
  state.customSetupActive = hiddenSetup;
  return state;
}

TEST(LanFlowPresenter, StepTitleAndStatusFollowTheRoleAndTheSession) {
  struct Case {
    const char* name;
    LanSessionState state;
    bool joining;
    QString title;
    QString label;
    QString helper;
  };
  const AppLocalizations text = english();
  const std::vector<Case> cases = {
      {"untouched start", stateOf(LanSessionStatus::idle, LanSessionPhase::start, false), false,
       "Choose Your Role", "Not Connected",
       "This screen will guide you through hosting or joining a game one step at a time."},
      {"hosting", stateOf(LanSessionStatus::hosting, LanSessionPhase::hostingLobby, true), false,
       "Host Setup", "Waiting for player",
       "Keep this screen open while the second player joins from the same local network."},
      {"searching", stateOf(LanSessionStatus::discovering, LanSessionPhase::discoveringHosts, false),
       true, "Join Game", "Searching Network", "Looking for hosts on the same network."},
      {"connecting", stateOf(LanSessionStatus::connecting, LanSessionPhase::connectingToHost, false),
       true, "Join Game", "Connecting", "Trying to connect to the host now."},
      {"guest in the lobby", stateOf(LanSessionStatus::connected, LanSessionPhase::connectedLobby, false),
       true, "Join Game", "Connected", "Connection is ready. Wait for the host to start the match."},
      {"host in the lobby", stateOf(LanSessionStatus::connected, LanSessionPhase::connectedLobby, true),
       false, "Host Setup", "Connected", "Your guest is connected. Start the match when you are ready."},
      {"hidden setup, host",
       stateOf(LanSessionStatus::connected, LanSessionPhase::hiddenSetup, true, true), false,
       "Hidden Setup", "Hidden Setup", text.lanHostHiddenSetupHelper()},
      {"hidden setup, guest",
       stateOf(LanSessionStatus::connected, LanSessionPhase::hiddenSetup, false, true), true,
       "Hidden Setup", "Hidden Setup", text.lanGuestHiddenSetupHelper()},
      {"in the match", stateOf(LanSessionStatus::connected, LanSessionPhase::inMatch, false), true,
       "Local Network", "Connected", "Connection is ready. Wait for the host to start the match."},
      {"error", stateOf(LanSessionStatus::error, LanSessionPhase::start, false), true, "Join Game",
       "Needs Attention", text.lanErrorHelper()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(stepTitle(text, c.joining, c.state), c.title);
    EXPECT_EQ(statusLabel(text, c.state), c.label);
    EXPECT_EQ(statusHelper(text, c.state), c.helper);
  }
}

TEST(LanFlowPresenter, BannerShowsWaitingWithSpinnerAndErrorsByTheirKind) {
  const AppLocalizations text = english();
  EXPECT_FALSE(overlayMessage(text, stateOf(LanSessionStatus::idle, LanSessionPhase::start, false)));

  const auto hosting = overlayMessage(
      text, stateOf(LanSessionStatus::hosting, LanSessionPhase::hostingLobby, true));
  ASSERT_TRUE(hosting);
  EXPECT_EQ(hosting->title, "Waiting for player");
  EXPECT_TRUE(hosting->showSpinner);
  EXPECT_FALSE(hosting->isError);

  const auto connected = overlayMessage(
      text, stateOf(LanSessionStatus::connected, LanSessionPhase::connectedLobby, true));
  ASSERT_TRUE(connected);
  EXPECT_FALSE(connected->showSpinner);

  LanSessionState failed = stateOf(LanSessionStatus::error, LanSessionPhase::start, true);
  failed.errorMessage = QStringLiteral("Could not start LAN hosting.");
  failed.errorKind = LanErrorKind::hostFailed;
  const auto hostFailed = overlayMessage(text, failed);
  ASSERT_TRUE(hostFailed);
  EXPECT_TRUE(hostFailed->isError);
  EXPECT_FALSE(hostFailed->showSpinner);
  EXPECT_EQ(hostFailed->title, "Needs Attention");
  EXPECT_EQ(hostFailed->body, text.lanErrorHostFailed());

  // Without a kind the session's own text is shown.
  failed.errorKind.reset();
  failed.errorMessage = QStringLiteral("The revealed custom setup is invalid.");
  EXPECT_EQ(overlayMessage(text, failed)->body, "The revealed custom setup is invalid.");
  // An error that stands while the session is idle carries the idle label.
  failed.status = LanSessionStatus::idle;
  EXPECT_EQ(overlayMessage(text, failed)->title, "Not Connected");
}

TEST(LanFlowPresenter, OnlyTheUntouchedStartScreenIsSimplyPopped) {
  const LanSessionState start = stateOf(LanSessionStatus::idle, LanSessionPhase::start, false);
  EXPECT_FALSE(shouldExitToMainMenu(false, start));
  EXPECT_TRUE(shouldExitToMainMenu(true, start));
  EXPECT_TRUE(showsIntroActions(false, start));
  EXPECT_FALSE(showsIntroActions(true, start));
  EXPECT_TRUE(shouldExitToMainMenu(
      false, stateOf(LanSessionStatus::hosting, LanSessionPhase::hostingLobby, true)));
  EXPECT_TRUE(shouldExitToMainMenu(
      false, stateOf(LanSessionStatus::error, LanSessionPhase::start, false)));
  EXPECT_TRUE(shouldExitToMainMenu(
      false, stateOf(LanSessionStatus::idle, LanSessionPhase::start, false, true)));
}

TEST(LanFlowPresenter, TheGuestSeesTheLobbyWhileItsHiddenSetupEditorIsDueOrOpen) {
  LanSessionState state =
      stateOf(LanSessionStatus::connected, LanSessionPhase::hiddenSetup, false, true);
  state.hiddenSetupLaunchId = 2;
  // Due: a launch newer than the one handled.
  LanSessionState shown = displayedState(state, 1, 0);
  EXPECT_EQ(shown.phase, LanSessionPhase::connectedLobby);
  EXPECT_FALSE(shown.customSetupActive);
  EXPECT_EQ(stepTitle(english(), true, shown), "Join Game");
  // Open: the editor of this launch is up.
  EXPECT_FALSE(displayedState(state, 2, 2).customSetupActive);
  // Handled and closed: the hidden setup shows.
  EXPECT_TRUE(displayedState(state, 2, 0).customSetupActive);
  // Locked: nothing is due any more.
  state.guestCustomSetupLocked = true;
  EXPECT_TRUE(displayedState(state, 1, 0).customSetupActive);
  // The host's own state is never masked.
  state.isHost = true;
  state.guestCustomSetupLocked = false;
  EXPECT_TRUE(displayedState(state, 1, 0).customSetupActive);
}

}  // namespace
}  // namespace zorvathan
