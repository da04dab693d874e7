// The LAN and online walkthroughs: their steps in the screens' own texts, roles and paging.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "l10n/localization_lookup.h"
#include "ui/screens/onboarding/network_flow_diagrams.h"
#include "ui/screens/onboarding/onboarding_kit.h"

namespace zorvathan {
namespace {

// Built once on first use and shared by every test, since the steps are compared against English
// texts.
const AppLocalizations& english() {
  static const AppLocalizations text = lookupAppLocalizations(QLocale(QLocale::English));
  return text;
}

TEST(NetworkFlowTest, LanStepsUseTheLanScreensTexts) {
  const AppLocalizations& t = english();
  // Roles are passed as the strings host and guest, and each role gets its own step list.
  const auto host = lanFlowSteps(t, QStringLiteral("host"));
  const auto guest = lanFlowSteps(t, QStringLiteral("guest"));
  ASSERT_EQ(host.size(), 3u);
  ASSERT_EQ(guest.size(), 4u);
  EXPECT_EQ(host[2].cardTitle, t.lanWhiteHiddenSetup());
  EXPECT_EQ(host[2].boardSide, Player::player1);
  EXPECT_EQ(guest[3].cardTitle, t.lanBlackHiddenSetup());
  EXPECT_EQ(guest[3].boardSide, Player::player2);
  EXPECT_TRUE(guest[2].actions.isEmpty()) << "the guest waits: no button";
  // The action at the highlighted index must be the start-custom-setup text.
  EXPECT_EQ(host[1].actions.value(host[1].highlighted), t.lanStartHiddenCustomSetup());
  // Captions read Step k of n, a dash, then the screen's title.
  EXPECT_EQ(host[0].caption, QStringLiteral("Step 1 of 3 — ") + t.lanCreateGame());
  // QList::value returns an empty string for a missing index, so a short list fails the comparison
  // instead of reading out of range.
  EXPECT_EQ(host[0].infoLines.value(1), t.lanGuest() + QStringLiteral(": ") +
                                            t.lanWaitingForPlayer() + QStringLiteral("…"));
}

TEST(NetworkFlowTest, OnlineStepsHighlightWhatToPress) {
  const AppLocalizations& t = english();
  const auto host = onlineFlowSteps(t, QStringLiteral("host"));
  const auto guest = onlineFlowSteps(t, QStringLiteral("guest"));
  ASSERT_EQ(host.size(), 4u);
  ASSERT_EQ(guest.size(), 3u);
  // Every host step highlights its first action except step 1, which highlights nothing (-1) and
  // shows the room code.
  for (std::size_t i = 0; i < host.size(); ++i) EXPECT_EQ(host[i].highlighted, i == 1 ? -1 : 0) << i;
  for (const auto& step : guest) EXPECT_EQ(step.highlighted, 0);
  EXPECT_EQ(host[3].infoLines.value(0), t.side() + QStringLiteral(": ") + t.white());
  EXPECT_EQ(guest[2].infoLines.value(0), t.side() + QStringLiteral(": ") + t.black());
  EXPECT_EQ(guest[1].caption, QStringLiteral("Step 2 of 3 — ") + t.onlineLobbyGameLobby());
  EXPECT_TRUE(host[1].showRoomCode);
  EXPECT_EQ(host[1].roomCodeCaption, t.onlineLobbyCopyCode());
}

TEST(NetworkFlowTest, RolesStartAtTheirFirstStepAndPagingStaysInside) {
  // For both kinds, out-of-range go calls leave the step where it was rather than clamping, so -1
  // stays on the last step. Changing the role returns to step 0.
  for (auto kind : {NetworkFlowDiagram::Kind::lan, NetworkFlowDiagram::Kind::online}) {
    NetworkFlowDiagram diagram(kind);
    diagram.setRole(QStringLiteral("guest"));
    const int last = diagram.stepCount() - 1;
    diagram.go(last);
    EXPECT_EQ(diagram.stepIndex(), last);
    diagram.go(last + 1);
    EXPECT_EQ(diagram.stepIndex(), last);
    diagram.go(-1);
    EXPECT_EQ(diagram.stepIndex(), last);
    diagram.setRole(QStringLiteral("host"));
    EXPECT_EQ(diagram.stepIndex(), 0);
    EXPECT_EQ(diagram.role(), QStringLiteral("host"));
  }
}

}  // namespace
}  // namespace zorvathan
