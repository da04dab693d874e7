// The online lobby's decisions from the controller's records: the step shown, the time-control
// label, the setup status lines and hint, which buttons show, the editor opening by itself, the
// pasted room code, the poll period and the banner.
#include <gtest/gtest.h>

#include "l10n/localization_lookup.h"
#include "ui/screens/online/online_lobby_presenter.h"

namespace zorvathan {
namespace {

using namespace OnlineLobbyPresenter;

// Looks the texts up for the English locale, so each expected label below can be written as a
// plain English literal.
AppLocalizations english() {
  return lookupAppLocalizations(QLocale(QLocale::English));
}

const QString kMe = QStringLiteral("me");
const QString kThem = QStringLiteral("them");

// Builds an open lobby with a fixed id and join code; participants keep the order given, and only
// kMe is named "Host", every other id "Guest".
BackendLobby lobbyWith(std::initializer_list<QString> participants) {
  BackendLobby lobby;
  lobby.id = QStringLiteral("lobby-1");
  lobby.joinCode = QStringLiteral("ABC123");
  lobby.status = QStringLiteral("Open");
  for (const QString& userId : participants) {
    lobby.participants.push_back({userId, userId == kMe ? QStringLiteral("Host")
                                                        : QStringLiteral("Guest"),
                                  false});
  }
  return lobby;
}

// Sets the second field true; the cases that need it false, such as a setup listed but not
// submitted, build the record by hand instead.
BackendLobbySetupSummary summary(const QString& userId, bool valid, bool locked) {
  return {userId, true, valid, locked};
}

// One participant gives the waiting step even when the join flag is set, and two give the lobby
// step without it; with no lobby, the flag alone picks join over intro.
TEST(OnlineLobbyPresenter, TheStepFollowsTheLobbyAndItsPlayers) {
  EXPECT_EQ(step(std::nullopt, false), Step::intro);
  EXPECT_EQ(step(std::nullopt, true), Step::join);
  EXPECT_EQ(step(lobbyWith({kMe}), true), Step::waiting);
  EXPECT_EQ(step(lobbyWith({kMe, kThem}), false), Step::lobby);
}

// Minutes with an optional "+seconds" increment make the label; a "+0" increment is dropped, a
// third part is ignored, and zero minutes, a negative or non-numeric part, a word or an empty
// string come back unchanged.
TEST(OnlineLobbyPresenter, TimeControlLabels) {
  const AppLocalizations text = english();
  const struct {
    std::optional<QString> stored;
    QString label;
  } cases[] = {
      {QStringLiteral("3+2"), "3 min + 2 s per move"},
      {QStringLiteral("5+0"), "5 min"},
      {QStringLiteral("15+10"), "15 min + 10 s per move"},
      {QStringLiteral("10"), "10 min"},
      {QStringLiteral("10+5+7"), "10 min + 5 s per move"},
      {std::nullopt, "No clock"},
      {QStringLiteral("untimed"), "untimed"},
      {QStringLiteral("0+5"), "0+5"},
      {QStringLiteral("-3+2"), "-3+2"},
      {QStringLiteral("5+x"), "5+x"},
      {QStringLiteral(""), ""},
  };
  // The stored value, or "(none)" when it is absent, is streamed so a failing case names itself.
  for (const auto& c : cases) {
    EXPECT_EQ(timeControlLabel(text, c.stored), c.label) << c.stored.value_or("(none)").toStdString();
  }
}

TEST(OnlineLobbyPresenter, SetupStatusAndOwnHint) {
  const AppLocalizations text = english();
  EXPECT_EQ(setupStatus(text, nullptr), "No setup yet");
  const BackendLobbySetupSummary locked = summary(kMe, true, true);
  const BackendLobbySetupSummary valid = summary(kMe, true, false);
  const BackendLobbySetupSummary invalid = summary(kMe, false, false);
  // A locked setup reads as ready even though it is also valid, so locking outranks validity.
  EXPECT_EQ(setupStatus(text, &locked), "Ready ✓");
  EXPECT_EQ(setupStatus(text, &valid), "Setup submitted");
  EXPECT_EQ(setupStatus(text, &invalid), "Setup invalid");

  // Only the viewer's own setup counts, and a started session id outranks an invalid setup.
  const struct {
    const char* name;
    std::vector<BackendLobbySetupSummary> setups;
    bool started;
    QString title;
  } cases[] = {
      {"nothing yet", {}, false, "Setup needed"},
      {"only the opponent's", {summary(kThem, true, true)}, false, "Setup needed"},
      {"listed but not submitted", {{kMe, false, false, false}}, false, "Setup needed"},
      {"locked", {summary(kMe, true, true)}, false, "Ready — waiting for opponent"},
      {"valid", {summary(kMe, true, false)}, false, "Ready to lock in?"},
      {"invalid", {summary(kMe, false, false)}, false, "Setup not valid yet"},
      {"started", {summary(kMe, false, false)}, true, "Starting…"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BackendLobby lobby = lobbyWith({kMe, kThem});
    lobby.setups = c.setups;
    if (c.started) lobby.startedGameSessionId = QStringLiteral("s1");
    // Only the title, the pair's first part, is checked here.
    EXPECT_EQ(ownSetupHint(text, lobby, kMe).first, c.title);
  }
}

// Each case holds the lobby's setups, the server's optional ready verdict, the status, the viewer
// id, the busy flag, and the expected visibility of the setup and ready buttons.
TEST(OnlineLobbyPresenter, SetupAndReadyButtons) {
  const struct {
    const char* name;
    std::vector<BackendLobbySetupSummary> setups;
    std::optional<bool> serverSaysCanMarkReady;
    QString status;
    std::optional<QString> userId;
    bool busy;
    bool setup;
    bool ready;
  } cases[] = {
      {"no setup yet", {}, std::nullopt, "Open", kMe, false, true, false},
      {"a valid setup", {summary(kMe, true, false)}, std::nullopt, "Open", kMe, false, true, true},
      {"the server forbids ready", {summary(kMe, true, false)}, false, "Open", kMe, false, true,
       false},
      {"the server allows ready", {}, true, "Open", kMe, false, true, true},
      {"an invalid setup", {summary(kMe, false, false)}, std::nullopt, "Open", kMe, false, true,
       false},
      {"a locked setup", {summary(kMe, true, true)}, std::nullopt, "Open", kMe, false, false,
       false},
      {"started", {summary(kMe, true, false)}, std::nullopt, "Started", kMe, false, false, false},
      {"busy", {summary(kMe, true, false)}, std::nullopt, "Open", kMe, true, false, false},
      {"no user yet", {}, std::nullopt, "Open", std::nullopt, false, false, false},
      {"not a participant", {}, std::nullopt, "Open", QStringLiteral("stranger"), false, false,
       false},
  };
  const AppLocalizations text = english();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BackendLobby lobby = lobbyWith({kMe, kThem});
    lobby.setups = c.setups;
    lobby.status = c.status;
    // The viewer context is set only when a case gives a verdict, so otherwise the presenter
    // judges from the setups alone; a verdict overrides them either way, forbidding a valid setup
    // or allowing none.
    if (c.serverSaysCanMarkReady) {
      lobby.viewerContext = BackendLobbyViewerContext{*c.serverSaysCanMarkReady};
    }
    // The setup button hides once the setup is locked, the lobby has started, a request is busy,
    // or the viewer is unknown or not a participant.
    EXPECT_EQ(showsSetupButton(lobby, c.userId, c.busy), c.setup);
    EXPECT_EQ(showsMarkReady(lobby, c.userId, c.busy), c.ready);
  }
  // With no own setup the label invites a first one; any submitted setup, even an invalid one,
  // turns it into an edit.
  BackendLobby lobby = lobbyWith({kMe, kThem});
  EXPECT_EQ(setupButtonLabel(text, lobby, kMe), "Setup Army");
  lobby.setups = {summary(kMe, false, false)};
  EXPECT_EQ(setupButtonLabel(text, lobby, kMe), "Edit Army Setup");
}

// The third argument is the lobby the editor last opened for by itself: the same id stops a second
// opening, while an earlier lobby's id or none allows it.
TEST(OnlineLobbyPresenter, TheEditorOpensByItselfOncePerLobbyWhenBothAreInWithoutASetup) {
  BackendLobby lobby = lobbyWith({kMe, kThem});
  EXPECT_TRUE(opensEditorByItself(lobby, kMe, std::nullopt));
  EXPECT_FALSE(opensEditorByItself(lobby, kMe, lobby.id));
  EXPECT_TRUE(opensEditorByItself(lobby, kMe, QStringLiteral("an earlier lobby")));
  EXPECT_FALSE(opensEditorByItself(lobby, std::nullopt, std::nullopt));
  EXPECT_FALSE(opensEditorByItself(lobby, QStringLiteral("stranger"), std::nullopt));
  // A lobby with only the viewer in it never opens the editor.
  EXPECT_FALSE(opensEditorByItself(lobbyWith({kMe}), kMe, std::nullopt));
  // A record listed but not submitted still counts as no setup, while a submitted one, even an
  // invalid one, or a started lobby keeps the editor shut.
  BackendLobby listed = lobby;
  listed.setups = {{kMe, false, false, false}};
  EXPECT_TRUE(opensEditorByItself(listed, kMe, std::nullopt));
  BackendLobby submitted = lobby;
  submitted.setups = {summary(kMe, false, false)};
  EXPECT_FALSE(opensEditorByItself(submitted, kMe, std::nullopt));
  BackendLobby started = lobby;
  started.status = BackendLobby::statusStarted;
  EXPECT_FALSE(opensEditorByItself(started, kMe, std::nullopt));
}

// Every white space character, inside the code too, is removed before upper-casing, and a paste
// left empty gives no code.
TEST(OnlineLobbyPresenter, APastedCodeIsUpperCaseWithoutWhiteSpace) {
  EXPECT_EQ(pastedRoomCode(QStringLiteral("  ab c\n12\t3 \n")), QStringLiteral("ABC123"));
  EXPECT_EQ(pastedRoomCode(QStringLiteral(" \n\t ")), std::nullopt);
  EXPECT_EQ(pastedRoomCode(QString()), std::nullopt);
  // No more than the field takes.
  EXPECT_EQ(pastedRoomCode(QString(40, QLatin1Char('x')))->size(), roomCodeMaxLength);
}

// The default intervals: with the first flag set the second picks between 15 s and 5 s, while
// without it the period stays at 3 s whatever the second flag says.
TEST(OnlineLobbyPresenter, PollPeriods) {
  const PollIntervals intervals;
  using std::chrono::milliseconds;
  EXPECT_EQ(pollInterval(intervals, true, false), milliseconds(15000));
  EXPECT_EQ(pollInterval(intervals, true, true), milliseconds(5000));
  EXPECT_EQ(pollInterval(intervals, false, false), milliseconds(3000));
  EXPECT_EQ(pollInterval(intervals, false, true), milliseconds(3000));
}

// A server's refusal text is shown as an error even while a request is busy, and a known network
// error kind replaces the raw text with its localized message.
TEST(OnlineLobbyPresenter, TheBannerShowsTheErrorBeforeTheSpinner) {
  const AppLocalizations text = english();
  const QString server = QStringLiteral("Room not found. Check the code and try again.");
  const std::optional<LanOverlayMessage> refusal =
      overlayMessage(text, server, std::nullopt, true, QStringLiteral("Joining…"));
  ASSERT_TRUE(refusal);
  EXPECT_TRUE(refusal->isError);
  EXPECT_EQ(refusal->body, server);
  const std::optional<LanOverlayMessage> network = overlayMessage(
      text, QStringLiteral("english text"), NetworkErrorKind::unreachable, false, std::nullopt);
  ASSERT_TRUE(network);
  EXPECT_EQ(network->body, localizeNetworkError(text, NetworkErrorKind::unreachable));
  // The spinner shows only while busy with a title to show; lacking either, and with no error,
  // there is no banner at all.
  const std::optional<LanOverlayMessage> busy =
      overlayMessage(text, std::nullopt, std::nullopt, true, QStringLiteral("Joining…"));
  ASSERT_TRUE(busy);
  EXPECT_TRUE(busy->showSpinner);
  EXPECT_EQ(busy->title, "Joining…");
  EXPECT_FALSE(overlayMessage(text, std::nullopt, std::nullopt, false, QStringLiteral("Joining…")));
  EXPECT_FALSE(overlayMessage(text, std::nullopt, std::nullopt, true, std::nullopt));
}

}  // namespace
}  // namespace zorvathan
