// Two LAN sessions, host and guest, each with its own AppModel, over loopback sockets with
// in-process discovery: the lobby, matches played to their end, draw, resignation and pause.
#include <gtest/gtest.h>

#include <QTcpSocket>
#include <memory>

#include "core/game/app_model.h"
#include "core/game/game_controller.h"
#include "core/lan/in_process_lan_mdns.h"
#include "core/lan/lan_resume_seat.h"
#include "core/lan/lan_session_controller.h"
#include "core/persistence/game_state_storage.h"
#include "support/game_test_support.h"
#include "rules/custom_setup_validator.h"

namespace zorvathan {
namespace {

using testing::awaitTask;
using testing::tileOf;
using testing::waitUntil;

// Builds a host and a guest, each an AppModel with its own LanSessionController bound to it. Both
// controllers advertise and browse through InProcessLanMdns instances on one shared network, so
// the guest finds the host without a real mDNS daemon.
class LanSession : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both models take modelTimings, which a derived fixture may change in its constructor; that
    // constructor runs before SetUp, so the change is in place when the models are built.
    hostModel = std::make_unique<AppModel>(AppModelServices{.timings = modelTimings});
    guestModel = std::make_unique<AppModel>(AppModelServices{.timings = modelTimings});
    host = std::make_unique<LanSessionController>(std::make_shared<InProcessLanMdns>(network), timings);
    guest = std::make_unique<LanSessionController>(std::make_shared<InProcessLanMdns>(network), timings);
    host->bindAppModel(*hostModel);
    guest->bindAppModel(*guestModel);
    // Each mainMenuStatsChanged signal counts as one finished game stored on that side; tests wait
    // for 1 and then check it stays 1.
    QObject::connect(hostModel.get(), &AppModel::mainMenuStatsChanged, [this] { ++hostGamesCounted; });
    QObject::connect(guestModel.get(), &AppModel::mainMenuStatsChanged, [this] { ++guestGamesCounted; });
  }

  void TearDown() override {
    // The guest is disposed before the host, then the event loop runs 50 ms so events queued by
    // the disposals are handled while both controllers and models still exist.
    guest->dispose();
    host->dispose();
    testing::runEventsFor(std::chrono::milliseconds(50));
  }

  // Host creates the game, guest finds it and joins: both connected in the lobby.
  void joinLobby() {
    // Hosting must be reached before the guest browses. The last wait ends only when both report
    // connected and the guest also holds the guest name sent back by the host.
    awaitTask(host->startHosting(QStringLiteral("Host Table")));
    ASSERT_EQ(host->state().status, LanSessionStatus::hosting);
    awaitTask(guest->startDiscovery());
    ASSERT_TRUE(waitUntil([&] { return !guest->state().discoveredServices.empty(); }));
    // Only one host is on this fixture's network, so the first service found is it.
    awaitTask(guest->connectToService(guest->state().discoveredServices.front(), QStringLiteral("Ann")));
    ASSERT_TRUE(waitUntil([&] {
      return host->state().status == LanSessionStatus::connected &&
             guest->state().status == LanSessionStatus::connected &&
             guest->state().guestName.has_value();
    }));
  }

  void startStandardMatch() {
    awaitTask(host->startStandardMatch());
    // Waits on the guest side only: its launch counter reads 2 once the first match has started
    // there, while the host's reads 1.
    ASSERT_TRUE(waitUntil([&] { return guest->state().standardMatchLaunchId == 2; }));
  }

  // Returns -1 while the model has no game controller, so a wait for 0 moves cannot pass before a
  // game exists.
  int movesOn(AppModel& model) const {
    return model.gameController() ? int(model.gameController()->board.moveStack.size()) : -1;
  }

  // Plays a move through the local player's game controller, as a tap would.
  void play(AppModel& model, const char* from, const char* to) {
    GameController* controller = model.gameController();
    ASSERT_NE(controller, nullptr);
    // selectPiece takes the piece object and movePiece only the target tile, so the piece is
    // looked up first; an empty square fails the test here.
    const ChessPiecePtr piece = controller->board.tiles[std::size_t(tileOf(from))];
    ASSERT_NE(piece, nullptr) << from;
    controller->selectPiece(piece);
    controller->movePiece(tileOf(to));
  }

  void expectSameGame() {
    // Only these five keys are compared; anything else in the snapshots may differ between the two
    // sides without failing.
    const StateMap hostState = GameStateStorage::buildStateSnapshot(*hostModel);
    const StateMap guestState = GameStateStorage::buildStateSnapshot(*guestModel);
    EXPECT_EQ(hostState["moves"], guestState["moves"]);
    EXPECT_EQ(hostState["customSetup"], guestState["customSetup"]);
    EXPECT_EQ(hostState["gameOver"], guestState["gameOver"]);
    EXPECT_EQ(hostState["endReason"], guestState["endReason"]);
    EXPECT_EQ(hostState["resultWinner"], guestState["resultWinner"]);
  }

  // One network shared by every InProcessLanMdns the fixture makes, including a guest controller
  // rebuilt during a test, so each can find what the host advertises.
  std::shared_ptr<InProcessLanMdns::Network> network = InProcessLanMdns::newNetwork();
  LanTimings timings;
  AppModelTimings modelTimings;
  std::unique_ptr<AppModel> hostModel;
  std::unique_ptr<AppModel> guestModel;
  std::unique_ptr<LanSessionController> host;
  std::unique_ptr<LanSessionController> guest;
  // Each side's finished games as its statistics stored them.
  int hostGamesCounted = 0;
  int guestGamesCounted = 0;
};

TEST_F(LanSession, LobbyThenAStandardMatchWithMovesFromBothSides) {
  joinLobby();
  EXPECT_EQ(host->state().guestName, QStringLiteral("Ann"));
  EXPECT_EQ(guest->state().hostName, QStringLiteral("Host Table"));
  EXPECT_EQ(guest->state().sessionId, host->state().sessionId);
  EXPECT_EQ(guest->state().phase, LanSessionPhase::connectedLobby);

  // After the launch the host plays as player 1 and the guest as player 2 in a LAN match.
  startStandardMatch();
  EXPECT_EQ(host->state().standardMatchLaunchId, 1);
  EXPECT_TRUE(hostModel->networkMatch().isLan() && hostModel->networkMatch().lan.isHost);
  EXPECT_TRUE(guestModel->networkMatch().isLan() && !guestModel->networkMatch().lan.isHost);
  EXPECT_EQ(guestModel->networkMatch().localPlayer, Player::player2);

  play(*hostModel, "e2", "e4");
  ASSERT_TRUE(waitUntil([&] { return movesOn(*guestModel) == 1; }));
  // The guest's move is played only once the host accepts it.
  play(*guestModel, "e7", "e5");
  // Right after the tap the guest still shows one move; the second appears on both sides only
  // after the round trip through the host.
  EXPECT_EQ(movesOn(*guestModel), 1);
  ASSERT_TRUE(waitUntil([&] { return movesOn(*hostModel) == 2 && movesOn(*guestModel) == 2; }));
  play(*hostModel, "g1", "f3");
  ASSERT_TRUE(waitUntil([&] { return movesOn(*guestModel) == 3; }));
  expectSameGame();
  // Once the host has accepted, the guest no longer waits on a pending submission.
  EXPECT_FALSE(guestModel->networkMatch().moveSubmissionPending);
}

TEST_F(LanSession, AMatchPlayedToMateClosesBothSessions) {
  joinLobby();
  startStandardMatch();
  // Fool's mate: Black mates in two.
  const std::vector<std::pair<const char*, const char*>> moves = {
      {"f2", "f3"}, {"e7", "e5"}, {"g2", "g4"}, {"d8", "h4"}};
  // Even indices are White's moves played on the host, odd ones Black's on the guest; each move
  // must reach both sides before the next is played.
  for (std::size_t i = 0; i < moves.size(); ++i) {
    play(i % 2 == 0 ? *hostModel : *guestModel, moves[i].first, moves[i].second);
    ASSERT_TRUE(waitUntil([&] { return movesOn(*hostModel) == int(i + 1) && movesOn(*guestModel) == int(i + 1); }))
        << "move " << i;
  }
  ASSERT_TRUE(waitUntil([&] {
    return hostModel->gameSession().gameOver() && guestModel->gameSession().gameOver();
  }));
  // Black, the guest's side, wins, so userWon is true only on the guest.
  EXPECT_EQ(guestModel->gameSession().resultWinner(), Player::player2);
  EXPECT_TRUE(guestModel->gameSession().userWon());
  EXPECT_FALSE(hostModel->gameSession().userWon());
  expectSameGame();
  // Both leave the match and, once the guest acknowledged the end, reset.
  ASSERT_TRUE(waitUntil([&] {
    return host->state().status == LanSessionStatus::idle &&
           guest->state().status == LanSessionStatus::idle;
  }));
  EXPECT_FALSE(hostModel->networkMatch().isLan());
  EXPECT_FALSE(guestModel->networkMatch().isLan());
  // The sessions close without the host logging any timeout.
  EXPECT_FALSE(host->state().logs.filter(QStringLiteral("Timed out waiting")).size());
  // The guest's seat in the finished match is not kept.
  EXPECT_FALSE(LanResumeSeat::load());
  // The game counts once on each side.
  ASSERT_TRUE(waitUntil([&] { return hostGamesCounted == 1 && guestGamesCounted == 1; }));
  // Runs the loop longer so a late second count would still show.
  testing::runEventsFor(std::chrono::milliseconds(100));
  EXPECT_EQ(hostGamesCounted, 1);
  EXPECT_EQ(guestGamesCounted, 1);
}

TEST_F(LanSession, AGuestClosedDuringTheMatchTakesItsSeatBackAfterARestart) {
  joinLobby();
  startStandardMatch();
  play(*hostModel, "e2", "e4");
  ASSERT_TRUE(waitUntil([&] { return movesOn(*guestModel) == 1; }));

  // The guest's game is closed: a new model and session on the same device.
  std::unique_ptr<AppModel> closedModel = std::exchange(guestModel, std::make_unique<AppModel>());
  guest->dispose();
  guest = std::make_unique<LanSessionController>(std::make_shared<InProcessLanMdns>(network), timings);
  guest->bindAppModel(*guestModel);
  // The host must flag a connection issue for the lost guest before the new guest looks for it.
  ASSERT_TRUE(waitUntil([&] { return hostModel->networkMatch().lan.connectionIssue; }));

  awaitTask(guest->startDiscovery());
  ASSERT_TRUE(waitUntil([&] { return !guest->state().discoveredServices.empty(); }));
  // Joining under the same player name brings the guest back into the running match with the one
  // move played so far, and the host's flag then clears.
  awaitTask(guest->connectToService(guest->state().discoveredServices.front(), QStringLiteral("Ann")));
  ASSERT_TRUE(
      waitUntil([&] { return guestModel->networkMatch().isLan() && movesOn(*guestModel) == 1; }));
  EXPECT_EQ(guest->state().status, LanSessionStatus::connected);
  EXPECT_FALSE(guest->state().errorMessage);
  ASSERT_TRUE(waitUntil([&] { return !hostModel->networkMatch().lan.connectionIssue; }));
  // And plays on.
  play(*guestModel, "e7", "e5");
  ASSERT_TRUE(waitUntil([&] { return movesOn(*hostModel) == 2 && movesOn(*guestModel) == 2; }));
}

// One side's half of the orthodox start, as the editor hands it in.
CustomGameSetup halfSetup(Player side) {
  // White to move, standard rules, and copies of only the given side's pieces from the standard
  // start; the copies are new objects, so changing a piece in the half leaves the standard setup
  // untouched.
  CustomGameSetup half;
  half.sideToMove = Player::player1;
  half.rulesProfile = ZorvathanRulesProfile::standard;
  for (const ChessPiecePtr& piece : buildStandardSetup().pieces) {
    if (piece->player == side) half.pieces.push_back(std::make_shared<ChessPiece>(*piece));
  }
  return half;
}

TEST_F(LanSession, HiddenSetupsAreCheckedCombinedAndPlayed) {
  joinLobby();
  // Only the host opens the hidden setup; the guest learns of it, and its hidden-setup launch
  // counter reads 1.
  awaitTask(host->beginHiddenCustomSetup());
  ASSERT_TRUE(waitUntil([&] { return guest->state().customSetupActive; }));
  EXPECT_EQ(guest->state().hiddenSetupLaunchId, 1);

  const CustomGameSetup white = halfSetup(Player::player1);
  CustomGameSetup black = halfSetup(Player::player2);
  // Neither half has an error of its own, so any later failure comes from the session, not from
  // the halves.
  ASSERT_FALSE(CustomSetupValidator::validateSingleSideSetup(white, Player::player1));
  ASSERT_FALSE(CustomSetupValidator::validateSingleSideSetup(black, Player::player2));

  // The guest locks first: its own lock shows while the host's is still open.
  awaitTask(guest->submitHiddenCustomSetup(black));
  ASSERT_TRUE(waitUntil([&] { return guest->state().guestCustomSetupLocked; }));
  EXPECT_FALSE(guest->state().hostCustomSetupLocked);
  // The host's lock completes the pair and launches a match with no moves on the guest's side.
  awaitTask(host->submitHiddenCustomSetup(white));
  ASSERT_TRUE(waitUntil([&] { return guest->state().standardMatchLaunchId >= 1 && movesOn(*guestModel) == 0; }));
  ASSERT_TRUE(waitUntil([&] { return guest->state().launchCustomSetup.has_value(); }));
  EXPECT_EQ(host->state().launchCustomSetup, guest->state().launchCustomSetup);
  // The launched setup is the serialized combination of the guest's half and the host's half,
  // passed to combineSideSetups in that order, and both sides hold the same string.
  const CustomGameSetup expected = CustomSetupValidator::combineSideSetups(black, white);
  EXPECT_EQ(host->state().launchCustomSetup,
            QString::fromStdString(GameStateStorage::serializeCustomSetup(expected)));

  play(*hostModel, "d2", "d4");
  ASSERT_TRUE(waitUntil([&] { return movesOn(*guestModel) == 1; }));
  play(*guestModel, "d7", "d5");
  ASSERT_TRUE(waitUntil([&] { return movesOn(*hostModel) == 2 && movesOn(*guestModel) == 2; }));
  expectSameGame();
}

TEST_F(LanSession, AGuestHalfThatBreaksTheRulesIsRefusedWithItsReason) {
  joinLobby();
  awaitTask(host->beginHiddenCustomSetup());
  ASSERT_TRUE(waitUntil([&] { return guest->state().customSetupActive; }));
  // Sent as is, past the guest's own check: a placeholder piece on Black's half.
  CustomGameSetup black = halfSetup(Player::player2);
  // Turning the first knight into ChessPieceType::promotion makes a half the host must refuse;
  // only this copy changes.
  for (const ChessPiecePtr& piece : black.pieces) {
    if (piece->type == ChessPieceType::knight) {
      piece->type = ChessPieceType::promotion;
      break;
    }
  }
  // The host's handler sees what a peer sent.
  awaitTask(host->handleIncomingMessage(
      LanProtocol::customSetupSubmit(GameStateStorage::serializeCustomSetup(black))));
  // The refused half leaves the guest unlocked on the host, and the host's reason reaches the
  // guest as an error status with that exact text.
  EXPECT_FALSE(host->state().guestCustomSetupLocked);
  ASSERT_TRUE(waitUntil([&] { return guest->state().status == LanSessionStatus::error; }));
  EXPECT_EQ(guest->state().errorMessage,
            QStringLiteral("Hidden setup holds a piece that cannot start a game."));

  // The guest sends a sound half: the session is back in the hidden setup, Black locked.
  awaitTask(guest->submitHiddenCustomSetup(halfSetup(Player::player2)));
  // The guest is connected again as soon as its new submission is awaited, before the host's lock
  // confirmation arrives.
  EXPECT_EQ(guest->state().status, LanSessionStatus::connected);
  EXPECT_FALSE(guest->state().errorMessage);
  ASSERT_TRUE(waitUntil([&] { return guest->state().guestCustomSetupLocked; }));
}

TEST_F(LanSession, RevealedSetupsThatMakeNoGameGoBackToBothPlayers) {
  joinLobby();
  awaitTask(host->beginHiddenCustomSetup());
  ASSERT_TRUE(waitUntil([&] { return guest->state().customSetupActive; }));
  // Each half is sound, but Black's queen on e5 gives check down the open e-file.
  const CustomGameSetup whole =
      testing::setupFromFen("ppppkppc/pppppppp/pppppppp/4q3/8/8/8/ZZZ1K3 w - - 0 1");
  // Like halfSetup but with the whole setup's rules profile, and sideToMove is left unset.
  const auto sideOf = [&](Player side) {
    CustomGameSetup half;
    half.rulesProfile = whole.rulesProfile;
    for (const ChessPiecePtr& piece : whole.pieces) {
      if (piece->player == side) half.pieces.push_back(std::make_shared<ChessPiece>(*piece));
    }
    return half;
  };
  ASSERT_EQ(CustomSetupValidator::validateSingleSideSetup(sideOf(Player::player1), Player::player1),
            std::nullopt);
  ASSERT_EQ(CustomSetupValidator::validateSingleSideSetup(sideOf(Player::player2), Player::player2),
            std::nullopt);
  // The guest locks first; the host's lock then starts the combined check, which fails.
  awaitTask(guest->submitHiddenCustomSetup(sideOf(Player::player2)));
  ASSERT_TRUE(waitUntil([&] { return host->state().guestCustomSetupLocked; }));
  awaitTask(host->submitHiddenCustomSetup(sideOf(Player::player1)));

  const QString reason = QStringLiteral("The revealed custom setup starts with the side to move in check.");
  // The host keeps the reason as its error message, and the guest receives it in its log.
  EXPECT_EQ(host->state().errorMessage, reason);
  ASSERT_TRUE(waitUntil([&] { return guest->state().logs.contains(reason); }));
  // Both sides may change their armies and lock again; nobody is left waiting.
  ASSERT_TRUE(waitUntil([&] {
    return !guest->state().guestCustomSetupLocked && !guest->state().hostCustomSetupLocked &&
           guest->state().status == LanSessionStatus::connected;
  }));
  EXPECT_FALSE(host->state().hostCustomSetupLocked);
  EXPECT_FALSE(host->state().guestCustomSetupLocked);
  // No match was launched, so the host's launch counter is still 0.
  EXPECT_EQ(host->state().standardMatchLaunchId, 0);

  // A sound pair afterwards launches normally, the host's counter reaching 1.
  awaitTask(guest->submitHiddenCustomSetup(halfSetup(Player::player2)));
  ASSERT_TRUE(waitUntil([&] { return host->state().guestCustomSetupLocked; }));
  awaitTask(host->submitHiddenCustomSetup(halfSetup(Player::player1)));
  EXPECT_EQ(host->state().status, LanSessionStatus::connected);
  ASSERT_TRUE(waitUntil([&] { return guest->state().launchCustomSetup.has_value(); }));
  EXPECT_EQ(host->state().standardMatchLaunchId, 1);
}

TEST_F(LanSession, DrawOfferedByTheGuestAndAcceptedByTheHost) {
  joinLobby();
  startStandardMatch();
  awaitTask(guestModel->submitDrawOffer());
  // The offer shows as the peer's on the host and as the local one on the guest.
  ASSERT_TRUE(waitUntil([&] { return hostModel->networkMatch().peerDrawOfferPending; }));
  EXPECT_TRUE(guestModel->networkMatch().localDrawOfferPending);
  awaitTask(hostModel->respondToDrawOffer(true));
  // Accepting ends the game on both sides with drawAgreement.
  ASSERT_TRUE(waitUntil([&] { return guestModel->gameSession().gameOver(); }));
  EXPECT_EQ(hostModel->gameSession().endReason(), GameEndReason::drawAgreement);
  EXPECT_EQ(guestModel->gameSession().endReason(), GameEndReason::drawAgreement);
}

TEST_F(LanSession, DeclinedDrawTellsTheOfferingSide) {
  joinLobby();
  startStandardMatch();
  awaitTask(hostModel->submitDrawOffer());
  ASSERT_TRUE(waitUntil([&] { return guestModel->networkMatch().peerDrawOfferPending; }));
  awaitTask(guestModel->respondToDrawOffer(false));
  ASSERT_TRUE(waitUntil([&] {
    return hostModel->networkMatch().lan.notice == LanMatchNoticeType::drawDeclinedByPeer;
  }));
  // A declined offer neither ends the game nor leaves the host's own offer pending.
  EXPECT_FALSE(hostModel->isGameFinished());
  EXPECT_FALSE(hostModel->networkMatch().localDrawOfferPending);
}

TEST_F(LanSession, GuestResignsAndTheHostsSnapshotEndsTheGuestsGame) {
  joinLobby();
  startStandardMatch();
  awaitTask(guestModel->submitResignation());
  // The guest's resignation makes player 1, the host, the winner on both sides.
  ASSERT_TRUE(waitUntil([&] { return guestModel->gameSession().gameOver(); }));
  EXPECT_EQ(hostModel->gameSession().endReason(), GameEndReason::resignation);
  EXPECT_EQ(guestModel->gameSession().resultWinner(), Player::player1);
  EXPECT_TRUE(hostModel->gameSession().userWon());
  // The guest's game ended by the host's snapshot, and counts there as on the host.
  ASSERT_TRUE(waitUntil([&] { return hostGamesCounted == 1 && guestGamesCounted == 1; }));
  testing::runEventsFor(std::chrono::milliseconds(100));
  EXPECT_EQ(hostGamesCounted, 1);
  EXPECT_EQ(guestGamesCounted, 1);
}

// Matches whose players' pauses end after 1.5 s.
class LanSessionShortPause : public LanSession {
 protected:
  // Set in the constructor so SetUp builds both models with the 1500 ms limit.
  LanSessionShortPause() { modelTimings.lanPauseLimit = std::chrono::milliseconds(1500); }
};

TEST_F(LanSessionShortPause, APauseShowsOnBothSidesAndEndsByItselfAfterItsTime) {
  joinLobby();
  startStandardMatch();
  // Only the host toggles; the guest must show the pause as the peer's, by player 1, and report 1
  // second left right away.
  hostModel->toggleNetworkMatchPause();
  EXPECT_EQ(hostModel->networkMatch().lan.notice, LanMatchNoticeType::pausedLocal);
  ASSERT_TRUE(waitUntil([&] { return guestModel->isPaused(); }));
  EXPECT_EQ(guestModel->networkMatch().lan.notice, LanMatchNoticeType::pausedByPeer);
  EXPECT_EQ(guestModel->networkMatch().pausedBy, Player::player1);
  EXPECT_EQ(guestModel->lanPauseSecondsRemaining(), 1);
  // The host's next snapshots leave the guest's notice and who paused as they were.
  testing::runEventsFor(std::chrono::milliseconds(1200));
  EXPECT_EQ(guestModel->networkMatch().lan.notice, LanMatchNoticeType::pausedByPeer);
  EXPECT_EQ(guestModel->networkMatch().pausedBy, Player::player1);
  // The guest cannot end the host's pause.
  guestModel->toggleNetworkMatchPause();
  EXPECT_TRUE(guestModel->isPaused());
  // A guest move during the pause is refused by the host.
  play(*guestModel, "e7", "e5");
  // After 100 ms the host still has no moves, so the guest's move was not played there.
  testing::runEventsFor(std::chrono::milliseconds(100));
  EXPECT_EQ(movesOn(*hostModel), 0);

  // The overlay asks once a second; each side resumes by itself when the time is up.
  ASSERT_TRUE(waitUntil([&] {
    // maybeAutoResumeLanPause is called inside the wait because nothing else calls it here; each
    // side ends its own pause once its 1.5 s are up, well within waitUntil's 5 s limit.
    hostModel->maybeAutoResumeLanPause();
    guestModel->maybeAutoResumeLanPause();
    return !hostModel->isPaused() && !guestModel->isPaused();
  }));
  // With the pause over, no remaining time is reported.
  EXPECT_FALSE(guestModel->lanPauseSecondsRemaining());
}

}  // namespace
}  // namespace zorvathan
