// The game's REST client against the in-process stand-in server: the flows of a match, the
// server's refusals as the client reads them, and the faults a test can inject.
#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <functional>

#include "core/online/online_error_texts.h"
#include "core/persistence/state_map_codecs.h"
#include "rules/custom_setup_validator.h"
#include "rules/extended_fen.h"
#include "stand_in_server_support.h"
#include "support/test_support.h"

namespace zorvathan::testing {
namespace {

using namespace std::chrono_literals;
using standin::StandInFault;

const std::string orthodoxPlacement = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";

// Keeps the FEN's first field, the piece placement. A missing FEN gives an empty string, and text
// without a space comes back whole, because find returns npos.
std::string placementOf(const std::optional<QString>& fen) {
  const std::string text = fen.value_or(QString()).toStdString();
  return text.substr(0, text.find(' '));
}

// The refusal a call ends with; fails the test when it succeeds or fails otherwise.
template <typename T>
BackendApiException refusalOf(QCoro::Task<T> task) {
  try {
    awaitTask(std::move(task));
  } catch (const BackendApiException& error) {
    return error;
  }
  ADD_FAILURE() << "the call was not refused";
  return BackendApiException("", std::nullopt, ApiErrorCode::unknown);
}

std::vector<BackendGameSessionEvent> eventsOf(StandInServerFixture::Client& player,
                                              const QString& sessionId,
                                              std::optional<std::int64_t> after = std::nullopt) {
  // With `after` empty every event is fetched; with a number, only events of higher sequence
  // number, as MovesAreCheckedWithTheRulesAndTold shows.
  return awaitTask(player.client->getGameSessionEvents(sessionId, after));
}

std::vector<QString> typesOf(const std::vector<BackendGameSessionEvent>& events) {
  std::vector<QString> types;
  for (const BackendGameSessionEvent& event : events) types.push_back(event.eventType);
  return types;
}

class StandInServerTest : public ::testing::Test, public StandInServerFixture {
 protected:
  // Each test gets a fresh fixture, so these two users and their tokens are new every time.
  Client host = signIn(QStringLiteral("zorvathan-host"));
  Client guest = signIn(QStringLiteral("zorvathan-guest"));
};

TEST_F(StandInServerTest, OnePublicIdIsOneUserWithOneToken) {
  // Registering again proves the public id with its token: the same user and token.
  BackendApiClient again(server().origin());
  // Registering again with the host's token proves ownership of the public id, so the existing
  // account comes back rather than a refusal.
  again.setBearerToken(host.user.token);
  const BackendUser same = awaitTask(again.ensureUser(QStringLiteral("zorvathan-host"), QStringLiteral("linux")));
  EXPECT_EQ(same.id, host.user.id);
  EXPECT_EQ(same.token, host.user.token);
  ASSERT_TRUE(host.user.token && guest.user.token);
  EXPECT_NE(host.user.id, guest.user.id);
  EXPECT_NE(*host.user.token, *guest.user.token);
  // The token must be at least 32 characters long.
  EXPECT_GE(host.user.token->size(), 32);
}

// The server made the room but its answer was lost on the way: the one click still makes one
// room, and the player gets it.
TEST_F(StandInServerTest, ARoomWhoseAnswerWasLostIsMadeOnce) {
  // With answerLost, the server carries out the call but the client never sees the answer.
  server().injectFault(QStringLiteral("createLobby"), StandInFault::answerLost());
  BackendLobby created;
  try {
    created = awaitTask(host.client->createLobby(host.id(), std::nullopt));
  } catch (const std::exception& error) {
    ADD_FAILURE() << "the player was told: " << error.what();
  }
  // Two createLobby calls reached the server, yet only one room exists and the host is in it.
  EXPECT_EQ(server().state().lobbyCount(), 1u);
  EXPECT_TRUE(server().state().isLobbyParticipant(created.id, host.id()));
  // The transport sent it again on its own.
  EXPECT_EQ(server().callCount(QStringLiteral("createLobby")), 2);
}

// Calls the server state directly, passing the creation key as the third argument.
TEST_F(StandInServerTest, ACreationKeyGivesBackTheRoomItMadeForItsHostOnly) {
  auto& state = server().state();
  const auto idOf = [](const nlohmann::ordered_json& lobby) { return lobby.at("id"); };
  const auto first = idOf(state.createLobby(host.id(), std::nullopt, QStringLiteral("k1")));
  EXPECT_EQ(idOf(state.createLobby(host.id(), std::nullopt, QStringLiteral("k1"))), first);
  EXPECT_NE(idOf(state.createLobby(host.id(), std::nullopt, QStringLiteral("k2"))), first);
  EXPECT_NE(idOf(state.createLobby(guest.id(), std::nullopt, QStringLiteral("k1"))), first);
  EXPECT_NE(idOf(state.createLobby(host.id(), std::nullopt)), first);
  // Four rooms: k1 for the host once, since its repeat gives the same room back; k2; k1 again
  // under the guest; and one with no key.
  EXPECT_EQ(state.lobbyCount(), 4u);
}

// All three attempts fail the same way, with 409 publicIdTaken, so the refusal does not tell a
// stranger whether their token was close.
TEST_F(StandInServerTest, AKnownPublicIdWithoutItsTokenGetsNoAccount) {
  // Someone who read the host's public id, with no token, another user's, or a made-up one.
  for (const std::optional<QString>& token :
       {std::optional<QString>(), guest.user.token,
        std::optional<QString>(QStringLiteral("not-a-token"))}) {
    SCOPED_TRACE(token.value_or(QStringLiteral("no token")).toStdString());
    BackendApiClient stranger(server().origin());
    stranger.setBearerToken(token);
    const BackendApiException error =
        refusalOf(stranger.ensureUser(QStringLiteral("zorvathan-host"), QStringLiteral("linux")));
    EXPECT_EQ(error.statusCode, 409);
    EXPECT_EQ(error.code, ApiErrorCode::publicIdTaken);
  }
}

TEST_F(StandInServerTest, BothArmiesReadyStartTheSessionFromTheRevealedPosition) {
  // A time control of "5+3" becomes baseSeconds 300 and incrementSeconds 3, so each clock starts
  // at 300000 ms.
  const BackendLobby created = awaitTask(host.client->createLobby(host.id(), QStringLiteral("5+3")));
  EXPECT_EQ(created.status, QStringLiteral("Open"));
  EXPECT_EQ(created.timeControl, QStringLiteral("5+3"));
  ASSERT_EQ(created.participants.size(), 1u);
  EXPECT_EQ(created.participants[0].seat, BackendLobby::seatHost);
  EXPECT_EQ(created.joinCode.size(), 6);

  // The code as a person might type it.
  const BackendLobby joined =
      awaitTask(guest.client->joinLobby(created.joinCode.toLower(), guest.id()));
  EXPECT_EQ(joined.id, created.id);
  ASSERT_EQ(joined.participants.size(), 2u);
  EXPECT_EQ(joined.participants[1].userId, guest.id());
  EXPECT_EQ(joined.participants[1].seat, QStringLiteral("Guest"));
  ASSERT_TRUE(joined.viewerContext);
  // The guest has no army submitted yet, so it may not mark ready.
  EXPECT_FALSE(joined.viewerContext->canMarkReady);

  const BackendLobby hostIn = awaitTask(host.client->submitSetup(
      created.id, QString::fromStdString(orthodoxArmyJson(Player::player1)), host.id()));
  ASSERT_TRUE(hostIn.viewerContext);
  EXPECT_TRUE(hostIn.viewerContext->canMarkReady);
  // setups lists the host's army first and the guest's second.
  ASSERT_EQ(hostIn.setups.size(), 2u);
  EXPECT_TRUE(hostIn.setups[0].isSubmitted);
  EXPECT_FALSE(hostIn.setups[1].isSubmitted);
  awaitTask(guest.client->submitSetup(
      created.id, QString::fromStdString(orthodoxArmyJson(Player::player2)), guest.id()));

  const BackendLobby hostReady = awaitTask(host.client->markReady(created.id, host.id()));
  // One ready player starts nothing, but marking ready already locks that player's army.
  EXPECT_FALSE(hostReady.startedGameSessionId);
  EXPECT_TRUE(hostReady.setups[0].isLocked);
  EXPECT_TRUE(hostReady.participants[0].isReady);
  // The second ready is the call that starts the session, and its answer carries the session id.
  const BackendLobby started = awaitTask(guest.client->markReady(created.id, guest.id()));
  EXPECT_EQ(started.status, BackendLobby::statusStarted);
  ASSERT_TRUE(started.startedGameSessionId);

  const BackendGameSession forHost =
      awaitTask(host.client->getGameSession(*started.startedGameSessionId, host.id()));
  const BackendGameSession forGuest =
      awaitTask(guest.client->getGameSession(*started.startedGameSessionId, guest.id()));
  EXPECT_EQ(forHost.status, BackendGameSession::statusActive);
  EXPECT_EQ(placementOf(forHost.initialFen), orthodoxPlacement);
  EXPECT_EQ(forHost.currentFen, forHost.initialFen);
  EXPECT_EQ(forHost.pliesPlayed, 0);
  ASSERT_TRUE(forHost.viewerContext && forGuest.viewerContext);
  // The host plays White and the guest Black.
  EXPECT_FALSE(forHost.viewerContext->isBlack());
  EXPECT_TRUE(forGuest.viewerContext->isBlack());
  EXPECT_EQ(forHost.baseSeconds, 300);
  EXPECT_EQ(forHost.incrementSeconds, 3);
  EXPECT_EQ(forHost.whiteRemainingMs, 300000);
  EXPECT_EQ(forHost.blackRemainingMs, 300000);
  ASSERT_EQ(forHost.players.size(), 2u);
  // Both players count as connected the moment the session starts.
  EXPECT_TRUE(forHost.players[0].isConnected());
  EXPECT_TRUE(forHost.players[1].isConnected());
}

TEST_F(StandInServerTest, AnUntimedRoomHasNoClocks) {
  const Match match = startMatch(host, guest, std::nullopt);
  EXPECT_FALSE(match.lobby.timeControl);
  // Without a time control, the session has neither base time nor remaining times.
  EXPECT_FALSE(match.session.baseSeconds);
  EXPECT_FALSE(match.session.whiteRemainingMs);
  EXPECT_FALSE(match.session.blackRemainingMs);
}

TEST_F(StandInServerTest, EveryCallNamingAUserNeedsThatUsersToken) {
  // A timed match, so calls touching the clocks have real state to refuse changes to.
  const Match match = startMatch(host, guest, QStringLiteral("5+0"));
  const QString lobbyId = match.lobby.id;
  const QString sessionId = match.session.id;
  const QString army = QString::fromStdString(orthodoxArmyJson(Player::player2));
  // The host's client, naming the guest.
  BackendApiClient& client = *host.client;
  const QString other = guest.id();
  // Fourteen calls, each made with the host's token while naming the guest. Every one must be
  // refused with 403 forbidden.
  const std::vector<std::pair<const char*, std::function<BackendApiException()>>> calls{
      {"createLobby", [&] { return refusalOf(client.createLobby(other, std::nullopt)); }},
      {"joinLobby", [&] { return refusalOf(client.joinLobby(match.lobby.joinCode, other)); }},
      {"getLobby", [&] { return refusalOf(client.getLobby(lobbyId, other)); }},
      {"submitSetup", [&] { return refusalOf(client.submitSetup(lobbyId, army, other)); }},
      {"markReady", [&] { return refusalOf(client.markReady(lobbyId, other)); }},
      {"getGameSession", [&] { return refusalOf(client.getGameSession(sessionId, other)); }},
      {"getActiveGameSession", [&] { return refusalOf(client.getActiveGameSession(other)); }},
      {"submitMove",
       [&] {
         // With no moves, fenAfter re-encodes the current position. Any refusal here therefore
         // comes from the user check, not from the move.
         return refusalOf(client.submitMove(sessionId, other, QStringLiteral("e7e5"),
                                            QString::fromStdString(fenAfter(
                                                match.session.currentFen->toStdString(), {}))));
       }},
      {"heartbeatSession", [&] { return refusalOf(client.heartbeatSession(sessionId, other)); }},
      {"updatePlayerPresence",
       [&] { return refusalOf(client.updatePlayerPresence(sessionId, other, false)); }},
      {"pauseSession", [&] { return refusalOf(client.pauseSession(sessionId, other, true)); }},
      {"resignSession", [&] { return refusalOf(client.resignSession(sessionId, other)); }},
      {"offerDraw", [&] { return refusalOf(client.offerDraw(sessionId, other)); }},
      {"respondToDrawOffer",
       [&] { return refusalOf(client.respondToDrawOffer(sessionId, other, true)); }},
  };
  for (const auto& [name, call] : calls) {
    const BackendApiException error = call();
    EXPECT_EQ(error.statusCode, 403) << name;
    EXPECT_EQ(error.code, ApiErrorCode::forbidden) << name;
  }
  // Nothing of it happened.
  const BackendGameSession session = awaitTask(guest.client->getGameSession(sessionId, guest.id()));
  EXPECT_EQ(session.status, BackendGameSession::statusActive);
  EXPECT_FALSE(session.isPaused);
  EXPECT_FALSE(session.pendingDrawOfferByUserId);
  EXPECT_TRUE(session.players[1].isConnected());

  // Without a token, or with one the server never gave, nothing goes either.
  for (const std::optional<QString>& token :
       {std::optional<QString>(), std::optional<QString>(QStringLiteral("not-a-token"))}) {
    // This changes the host's client for the rest of this test only. A missing or unknown token
    // gives 401, but with the same forbidden code.
    client.setBearerToken(token);
    const BackendApiException error = refusalOf(client.getGameSession(sessionId, host.id()));
    EXPECT_EQ(error.statusCode, 401);
    EXPECT_EQ(error.code, ApiErrorCode::forbidden);
  }
}

TEST_F(StandInServerTest, ARoomIsForItsPlayersOnly) {
  const Match match = startMatch(host, guest, std::nullopt);
  Client stranger = signIn(QStringLiteral("zorvathan-stranger"));
  // The match is full, so the stranger's join is refused as lobbyFull before membership is even
  // considered.
  EXPECT_EQ(refusalOf(stranger.client->joinLobby(match.lobby.joinCode, stranger.id())).code,
            ApiErrorCode::lobbyFull);
  EXPECT_EQ(refusalOf(stranger.client->getLobby(match.lobby.id, stranger.id())).code,
            ApiErrorCode::notAParticipant);
  EXPECT_EQ(refusalOf(stranger.client->getGameSession(match.session.id, stranger.id())).code,
            ApiErrorCode::notAParticipant);
  // The events call names no user. The refusal comes from the stranger's token alone.
  EXPECT_EQ(refusalOf(stranger.client->getGameSessionEvents(match.session.id, std::nullopt)).code,
            ApiErrorCode::notAParticipant);
  // An empty FEN does not matter here; the stranger is refused as a non-participant.
  EXPECT_EQ(refusalOf(stranger.client->submitMove(match.session.id, stranger.id(),
                                                   QStringLiteral("e2e4"), QString()))
                .code,
            ApiErrorCode::notAParticipant);
  const BackendApiException unknown =
      refusalOf(stranger.client->joinLobby(QStringLiteral("ZZZZZZ"), stranger.id()));
  EXPECT_EQ(unknown.statusCode, 404);
  EXPECT_EQ(unknown.code, ApiErrorCode::lobbyNotFound);
  EXPECT_EQ(refusalOf(stranger.client->getGameSession(QStringLiteral("nope"), stranger.id())).code,
            ApiErrorCode::sessionNotFound);
}

TEST_F(StandInServerTest, ArmiesThatBreakTheRulesAreRefusedWithTheReason) {
  // Both players are in the room, so each case can submit for its own seat.
  const BackendLobby lobby = awaitTask(host.client->createLobby(host.id(), std::nullopt));
  awaitTask(guest.client->joinLobby(lobby.joinCode, guest.id()));

  CustomGameSetup light = buildStandardSetup();
  std::erase_if(light.pieces, [](const ChessPiecePtr& piece) {
    return piece->player != Player::player1 || piece->tile == 48;  // one pawn short
  });
  CustomGameSetup placeholder = buildStandardSetup();
  std::erase_if(placeholder.pieces,
                [](const ChessPiecePtr& piece) { return piece->player != Player::player1; });
  // Keeps White's pieces but turns one of them into a promotion placeholder.
  placeholder.pieces.front()->type = ChessPieceType::promotion;
  struct Case {
    const char* name;
    Player side;
    std::string army;
    std::string message;
  };
  // Every case is refused with 400 setupInvalid, and error.what() carries the server's reason word
  // for word.
  const std::vector<Case> cases{
      {"unreadable", Player::player1, "{not json", "The army setup could not be read."},
      {"the other side's army", Player::player1, orthodoxArmyJson(Player::player2),
       "Hidden setup can only contain your own pieces."},
      {"too light", Player::player1, serializeCustomSetup(light),
       "Hidden setup must total exactly 39 army weight."},
      {"placeholder piece", Player::player1, serializeCustomSetup(placeholder),
       "Hidden setup holds a piece that cannot start a game."},
      {"guest with White's army", Player::player2, orthodoxArmyJson(Player::player1),
       "Hidden setup can only contain your own pieces."},
  };
  for (const Case& item : cases) {
    StandInServerFixture::Client& player = item.side == Player::player1 ? host : guest;
    const BackendApiException error = refusalOf(player.client->submitSetup(
        lobby.id, QString::fromStdString(item.army), player.id()));
    EXPECT_EQ(error.statusCode, 400) << item.name;
    EXPECT_EQ(error.code, ApiErrorCode::setupInvalid) << item.name;
    EXPECT_EQ(std::string(error.what()), item.message) << item.name;
  }
  // None of the refused armies was stored for either seat.
  const BackendLobby after = awaitTask(host.client->getLobby(lobby.id, host.id()));
  EXPECT_FALSE(after.setups[0].isSubmitted);
  EXPECT_FALSE(after.setups[1].isSubmitted);
}

TEST_F(StandInServerTest, ReadinessNeedsAnArmyAndLocksIt) {
  const BackendLobby lobby = awaitTask(host.client->createLobby(host.id(), std::nullopt));
  // Readiness without an army is refused with 409 setupRequiredBeforeReady.
  const BackendApiException early = refusalOf(host.client->markReady(lobby.id, host.id()));
  EXPECT_EQ(early.statusCode, 409);
  EXPECT_EQ(early.code, ApiErrorCode::setupRequiredBeforeReady);

  const QString army = QString::fromStdString(orthodoxArmyJson(Player::player1));
  awaitTask(host.client->submitSetup(lobby.id, army, host.id()));
  // Changed freely until ready.
  awaitTask(host.client->submitSetup(lobby.id, army, host.id()));
  awaitTask(host.client->markReady(lobby.id, host.id()));
  // After ready, a resubmission is refused even when the army is unchanged.
  const BackendApiException locked = refusalOf(host.client->submitSetup(lobby.id, army, host.id()));
  EXPECT_EQ(locked.statusCode, 409);
  EXPECT_EQ(locked.code, ApiErrorCode::setupAlreadyLocked);
  // Ready twice (a repeated request) is still ready, and nothing starts without a guest.
  const BackendLobby again = awaitTask(host.client->markReady(lobby.id, host.id()));
  // Repeating ready succeeds and changes nothing, and with no guest the game does not start.
  EXPECT_TRUE(again.participants[0].isReady);
  EXPECT_FALSE(again.startedGameSessionId);
}

TEST_F(StandInServerTest, RevealedArmiesThatMakeNoGameGoBackToTheirPlayers) {
  const BackendLobby lobby = awaitTask(host.client->createLobby(host.id(), std::nullopt));
  awaitTask(guest.client->joinLobby(lobby.joinCode, guest.id()));
  const auto army = [](const char* fen, Player side) {
    // Parses the FEN and keeps one side's pieces. The dereference assumes these literal FENs
    // parse.
    CustomGameSetup setup = *parseFenToCustomSetup(fen);
    std::erase_if(setup.pieces, [&](const ChessPiecePtr& piece) { return piece->player != side; });
    return QString::fromStdString(serializeCustomSetup(setup));
  };
  // Each half is sound alone; together White, to move first, starts in check from the queen
  // down the open e-file.
  awaitTask(host.client->submitSetup(lobby.id, army("8/8/8/8/8/8/8/ZZZ1K3 w - - 0 1", Player::player1),
                                     host.id()));
  awaitTask(guest.client->submitSetup(
      lobby.id, army("ppppkppc/pppppppp/pppppppp/4q3/8/8/8/8 w - - 0 1", Player::player2),
      guest.id()));
  // The guest gets ready first. The host's ready is the one that brings both armies together and
  // triggers the check.
  awaitTask(guest.client->markReady(lobby.id, guest.id()));
  const BackendApiException refused = refusalOf(host.client->markReady(lobby.id, host.id()));
  EXPECT_EQ(refused.statusCode, 409);
  EXPECT_EQ(refused.code, ApiErrorCode::setupInvalid);
  EXPECT_STREQ(refused.what(), "The revealed custom setup starts with the side to move in check.");

  // The refusal clears both players' ready flags and unlocks both armies but keeps them submitted,
  // so each player can change theirs.
  const BackendLobby back = awaitTask(guest.client->getLobby(lobby.id, guest.id()));
  EXPECT_FALSE(back.startedGameSessionId);
  for (std::size_t seat = 0; seat < 2; ++seat) {
    EXPECT_FALSE(back.participants[seat].isReady) << seat;
    EXPECT_TRUE(back.setups[seat].isSubmitted) << seat;
    EXPECT_FALSE(back.setups[seat].isLocked) << seat;
  }
  // The guest takes the queen home; both are ready again and the game starts.
  awaitTask(guest.client->submitSetup(
      lobby.id, QString::fromStdString(orthodoxArmyJson(Player::player2)), guest.id()));
  awaitTask(guest.client->markReady(lobby.id, guest.id()));
  // Only the guest resubmitted. The host is still not ready, so the host's ready starts the game.
  const BackendLobby started = awaitTask(host.client->markReady(lobby.id, host.id()));
  ASSERT_TRUE(started.startedGameSessionId);
  const BackendGameSession session =
      awaitTask(host.client->getGameSession(*started.startedGameSessionId, host.id()));
  // The host's army from before is kept, next to the guest's orthodox one.
  EXPECT_EQ(placementOf(session.initialFen), "rnbqkbnr/pppppppp/8/8/8/8/8/ZZZ1K3");
}

TEST_F(StandInServerTest, MovesAreCheckedWithTheRulesAndTold) {
  Match match = startMatch(host, guest, std::nullopt);
  const BackendGameSession afterE4 = play(host, match.session, "e2e4");
  EXPECT_EQ(afterE4.pliesPlayed, 1);
  EXPECT_EQ(placementOf(afterE4.currentFen), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR");
  const std::vector<BackendGameSessionEvent> events = eventsOf(guest, match.session.id);
  ASSERT_EQ(events.size(), 1u);
  // Sequence numbers start at 1 per session.
  EXPECT_EQ(events[0].sequenceNo, 1);
  EXPECT_EQ(events[0].eventType, QStringLiteral("move_accepted"));
  EXPECT_EQ(events[0].actorUserId, host.id());
  EXPECT_EQ(events[0].payloadJson, QStringLiteral(R"({"move":"e2e4"})"));

  const QString currentFen = *afterE4.currentFen;
  const auto fenFor = [&](const std::string& move) {
    return QString::fromStdString(fenAfter(currentFen.toStdString(), {move}));
  };
  struct Refused {
    const char* name;
    StandInServerFixture::Client* player;
    QString move;
    QString resultingFen;
    int status;
  };
  // Only the out-of-turn move gets 409; every other case gets 400, and all carry moveRejected. The
  // move text must be exact lowercase coordinates, with a promotion letter only on a promotion and
  // nothing after it, and the FEN must be the one that move produces.
  const std::vector<Refused> refused{
      {"out of turn", &host, QStringLiteral("d2d4"), fenFor("d2d4"), 409},
      {"unreadable", &guest, QStringLiteral("zz"), fenFor("e7e5"), 400},
      {"illegal", &guest, QStringLiteral("e7e4"), fenFor("e7e4"), 400},
      {"the other side's piece", &guest, QStringLiteral("d2d4"), fenFor("d2d4"), 400},
      {"a promotion letter on a plain move", &guest, QStringLiteral("e7e5q"), fenFor("e7e5"),
       400},
      {"text after the move", &guest, QStringLiteral("e7e5xyz"), fenFor("e7e5"), 400},
      {"a space after the move", &guest, QStringLiteral("e7e5 "), fenFor("e7e5"), 400},
      {"capital squares", &guest, QStringLiteral("E7E5"), fenFor("e7e5"), 400},
      {"another position than the move's", &guest, QStringLiteral("e7e5"), fenFor("d7d5"), 400},
  };
  for (const Refused& item : refused) {
    const BackendApiException error = refusalOf(item.player->client->submitMove(
        match.session.id, item.player->id(), item.move, item.resultingFen));
    EXPECT_EQ(error.statusCode, item.status) << item.name;
    EXPECT_EQ(error.code, ApiErrorCode::moveRejected) << item.name;
  }
  // No refused move changed the session, which stays at one ply with White's e2e4.
  const BackendGameSession unchanged =
      awaitTask(guest.client->getGameSession(match.session.id, guest.id()));
  EXPECT_EQ(unchanged.pliesPlayed, 1);
  EXPECT_EQ(unchanged.currentFen, afterE4.currentFen);

  // Only the events after the sequence number asked for.
  const BackendGameSession afterE5 = play(guest, afterE4, "e7e5");
  play(host, afterE5, "g1f3");
  // Three moves have been played, so asking for events after 0 returns all three.
  EXPECT_EQ(typesOf(eventsOf(host, match.session.id, 0)).size(), 3u);
  const std::vector<BackendGameSessionEvent> later = eventsOf(host, match.session.id, 1);
  ASSERT_EQ(later.size(), 2u);
  EXPECT_EQ(later[0].sequenceNo, 2);
  EXPECT_EQ(later[0].payloadJson, QStringLiteral(R"({"move":"e7e5"})"));
  EXPECT_EQ(later[1].sequenceNo, 3);
  // After the last sequence number, the list is empty rather than an error.
  EXPECT_TRUE(eventsOf(host, match.session.id, 3).empty());
}

TEST_F(StandInServerTest, MateEndsTheGameForTheMover) {
  Match match = startMatch(host, guest, std::nullopt);
  BackendGameSession session = match.session;
  // f3, e5, g4, Qh4 mates White after four plies.
  const std::vector<std::pair<StandInServerFixture::Client*, std::string>> moves{
      {&host, "f2f3"}, {&guest, "e7e5"}, {&host, "g2g4"}, {&guest, "d8h4"}};
  for (const auto& [player, move] : moves) session = play(*player, session, move);
  EXPECT_EQ(session.status, QStringLiteral("Completed"));
  EXPECT_EQ(session.termination, QStringLiteral("Checkmate"));
  EXPECT_EQ(session.winnerUserId, guest.id());
  EXPECT_TRUE(session.completedAtUtc);
  const std::vector<BackendGameSessionEvent> events = eventsOf(host, session.id);
  // Four move events, then session_completed naming the mover as winner.
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[4].eventType, QStringLiteral("session_completed"));
  EXPECT_EQ(events[4].payloadJson.toStdString(),
            R"({"termination":"Checkmate","winnerUserId":")" + guest.id().toStdString() +
                R"(","reason":null})");
  const BackendApiException late = refusalOf(host.client->submitMove(
      session.id, host.id(), QStringLiteral("a2a3"),
      QString::fromStdString(fenAfter(session.currentFen->toStdString(), {"a2a3"}))));
  // Once completed, the session refuses moves with 409 sessionNotAcceptingMoves.
  EXPECT_EQ(late.statusCode, 409);
  EXPECT_EQ(late.code, ApiErrorCode::sessionNotAcceptingMoves);
}

TEST_F(StandInServerTest, ADrawOfferIsAnsweredByTheOtherPlayerOnly) {
  const Match match = startMatch(host, guest, std::nullopt);
  const QString id = match.session.id;
  const BackendGameSession offered = awaitTask(host.client->offerDraw(id, host.id()));
  EXPECT_EQ(offered.pendingDrawOfferByUserId, host.id());
  // The one who offered may not answer their own offer.
  EXPECT_EQ(refusalOf(host.client->respondToDrawOffer(id, host.id(), true)).code,
            ApiErrorCode::drawOwnOffer);
  // While an offer is pending, neither player may make another.
  EXPECT_EQ(refusalOf(guest.client->offerDraw(id, guest.id())).code,
            ApiErrorCode::drawAlreadyPending);
  const BackendGameSession declined =
      awaitTask(guest.client->respondToDrawOffer(id, guest.id(), false));
  EXPECT_FALSE(declined.pendingDrawOfferByUserId);
  EXPECT_EQ(declined.status, BackendGameSession::statusActive);
  // Once declined, no offer is pending to answer.
  EXPECT_EQ(refusalOf(host.client->respondToDrawOffer(id, host.id(), true)).code,
            ApiErrorCode::drawNonePending);

  awaitTask(guest.client->offerDraw(id, guest.id()));
  const BackendGameSession drawn = awaitTask(host.client->respondToDrawOffer(id, host.id(), true));
  EXPECT_EQ(drawn.termination, QStringLiteral("Draw"));
  EXPECT_FALSE(drawn.winnerUserId);
  EXPECT_TRUE(drawn.completedAtUtc);
  const std::vector<BackendGameSessionEvent> events = eventsOf(host, id);
  EXPECT_EQ(typesOf(events),
            (std::vector<QString>{"draw_offer", "draw_response", "draw_offer", "draw_response",
                                  "session_completed"}));
  EXPECT_EQ(events[0].actorUserId, host.id());
  EXPECT_EQ(events[1].actorUserId, guest.id());
  EXPECT_EQ(events[1].payloadJson, QStringLiteral(R"({"accepted":false})"));
  EXPECT_EQ(events[3].payloadJson, QStringLiteral(R"({"accepted":true})"));
  EXPECT_EQ(events[4].payloadJson,
            QStringLiteral(R"({"termination":"Draw","winnerUserId":null,"reason":null})"));
  // In a finished game, offers are refused as drawNotActive.
  EXPECT_EQ(refusalOf(guest.client->offerDraw(id, guest.id())).code, ApiErrorCode::drawNotActive);
}

TEST_F(StandInServerTest, ADeclinedPlayerOffersAgainOnlyAfterAMove) {
  const Match match = startMatch(host, guest, std::nullopt);
  const QString id = match.session.id;
  awaitTask(host.client->offerDraw(id, host.id()));
  awaitTask(guest.client->respondToDrawOffer(id, guest.id(), false));
  // A declined player offering again in the same position is refused with the same code as a
  // pending offer.
  const BackendApiException again = refusalOf(host.client->offerDraw(id, host.id()));
  EXPECT_EQ(again.statusCode, 409);
  EXPECT_EQ(again.code, ApiErrorCode::drawAlreadyPending);
  // The other player has an offer of their own in the same position.
  awaitTask(guest.client->offerDraw(id, guest.id()));
  awaitTask(host.client->respondToDrawOffer(id, host.id(), false));

  // No move has been played yet, so the starting session is still current and play's FEN is right.
  const BackendGameSession moved = play(host, match.session, "e2e4");
  const BackendGameSession offered = awaitTask(host.client->offerDraw(id, host.id()));
  EXPECT_EQ(offered.pendingDrawOfferByUserId, host.id());
  EXPECT_EQ(moved.pliesPlayed, 1);
  EXPECT_EQ(typesOf(eventsOf(host, id)),
            (std::vector<QString>{"draw_offer", "draw_response", "draw_offer", "draw_response",
                                  "move_accepted", "draw_offer"}));
}

TEST_F(StandInServerTest, GuessingRoomCodesIsThrottled) {
  const BackendLobby room = awaitTask(host.client->createLobby(host.id(), std::nullopt));
  // The default GameServerTimings limit, which the fixture's options leave unchanged.
  const int allowed = standin::GameServerTimings().maxFailedJoins;
  for (int i = 0; i < allowed; ++i) {
    // Wrong codes "ZZZZZ0", "ZZZZZ1" and so on each get 404 while under the limit.
    EXPECT_EQ(refusalOf(guest.client->joinLobby(QStringLiteral("ZZZZZ%1").arg(i), guest.id()))
                  .statusCode,
              404);
  }
  // Past the limit even the right code is refused, so a refusal tells nothing about a code.
  EXPECT_EQ(refusalOf(guest.client->joinLobby(room.joinCode, guest.id())).statusCode, 429);
  // The limit holds for the address too, whoever the user.
  Client other = signIn(QStringLiteral("zorvathan-other"));
  // All test clients connect from the same loopback address, so the new user is throttled along
  // with the guest.
  EXPECT_EQ(refusalOf(other.client->joinLobby(room.joinCode, other.id())).statusCode, 429);

  // Moving the fixture clock by one joinWindow ends the throttle with no real wait.
  advance(standin::GameServerTimings().joinWindow);
  const BackendLobby joined = awaitTask(guest.client->joinLobby(room.joinCode, guest.id()));
  EXPECT_EQ(joined.participants.size(), 2u);
}

TEST_F(StandInServerTest, TheBearerSchemeIsReadInAnyCase) {
  struct Case {
    QByteArray authorization;
    int status;
  };
  const QByteArray token = host.user.token->toUtf8();
  // GET of the active session answers 204 here, since no match exists. The scheme is matched
  // regardless of case and extra spaces are allowed. No space, another scheme, or a changed token
  // gives 401.
  const std::vector<Case> cases{
      {"Bearer " + token, 204},  {"bearer " + token, 204},   {"BEARER  " + token, 204},
      {"Basic " + token, 401},   {"Bearer" + token, 401},    {"Bearer x" + token, 401},
  };
  QNetworkAccessManager network;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.authorization.toStdString());
    QNetworkRequest request(
        QUrl(server().origin() + "/api/game-sessions/active?userId=" + host.id()));
    request.setRawHeader("Authorization", c.authorization);
    QNetworkReply* reply = network.get(request);
    ASSERT_TRUE(waitUntil([&] { return reply->isFinished(); }));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), c.status);
    reply->deleteLater();
  }
}

TEST_F(StandInServerTest, ResigningEndsTheGameAndLeavesNoActiveSession) {
  const Match match = startMatch(host, guest, QStringLiteral("3+2"));
  const std::optional<BackendGameSession> active =
      awaitTask(host.client->getActiveGameSession(host.id()));
  ASSERT_TRUE(active);
  EXPECT_EQ(active->id, match.session.id);
  // The active session is shown from the host's side, as White.
  EXPECT_FALSE(active->viewerContext->isBlack());

  const BackendGameSession resigned =
      awaitTask(guest.client->resignSession(match.session.id, guest.id()));
  // The guest resigned, so the host wins.
  EXPECT_EQ(resigned.termination, QStringLiteral("Resignation"));
  EXPECT_EQ(resigned.winnerUserId, host.id());
  const std::vector<BackendGameSessionEvent> events = eventsOf(host, match.session.id);
  EXPECT_EQ(typesOf(events), (std::vector<QString>{"match_resigned", "session_completed"}));
  EXPECT_EQ(events[0].actorUserId, guest.id());
  // A completed session is no longer anyone's active session.
  EXPECT_FALSE(awaitTask(host.client->getActiveGameSession(host.id())));
  EXPECT_FALSE(awaitTask(guest.client->getActiveGameSession(guest.id())));
  EXPECT_EQ(refusalOf(host.client->resignSession(match.session.id, host.id())).code,
            ApiErrorCode::sessionNotAcceptingMoves);
}

TEST_F(StandInServerTest, ClocksRunForTheSideToMoveAndGainTheIncrement) {
  Match match = startMatch(host, guest, QStringLiteral("5+3"));
  advance(2s);
  const BackendGameSession running =
      awaitTask(guest.client->getGameSession(match.session.id, guest.id()));
  // White's clock runs from the start: 300000 - 2000 = 298000, while Black's stays untouched.
  EXPECT_EQ(running.whiteRemainingMs, 298000);
  EXPECT_EQ(running.blackRemainingMs, 300000);
  const BackendGameSession moved = play(host, running, "e2e4");
  // The increment comes with the move: 298000 + 3000 = 301000.
  EXPECT_EQ(moved.whiteRemainingMs, 301000);
  advance(10s);
  const BackendGameSession later =
      awaitTask(host.client->getGameSession(match.session.id, host.id()));
  EXPECT_EQ(later.whiteRemainingMs, 301000);
  // White's clock stands still while Black's runs: 300000 - 10000 = 290000. Black gets no
  // increment until it moves.
  EXPECT_EQ(later.blackRemainingMs, 290000);
  ASSERT_TRUE(later.serverNowUtc);
  // The server's time is the fixture's start plus the 2 s and 10 s advanced.
  EXPECT_EQ(*later.serverNowUtc,
            QDateTime::fromString(QStringLiteral("2026-03-01T12:00:12.000Z"), Qt::ISODateWithMs));
}

TEST_F(StandInServerTest, AFallenFlagEndsTheGameAndRefusesTheLateMove) {
  Match match = startMatch(host, guest, QStringLiteral("1+0"));
  // A one-minute clock with no increment, overrun by a second before anyone acts.
  advance(61s);
  const BackendApiException late = refusalOf(host.client->submitMove(
      match.session.id, host.id(), QStringLiteral("e2e4"),
      QString::fromStdString(fenAfter(match.session.currentFen->toStdString(), {"e2e4"}))));
  EXPECT_EQ(late.statusCode, 409);
  // The late move is refused with 409 timeExpired, and the game is decided in the guest's favour.
  EXPECT_EQ(late.code, ApiErrorCode::timeExpired);
  const BackendGameSession ended =
      awaitTask(guest.client->getGameSession(match.session.id, guest.id()));
  EXPECT_EQ(ended.termination, QStringLiteral("Timeout"));
  EXPECT_EQ(ended.winnerUserId, guest.id());
  EXPECT_EQ(ended.whiteRemainingMs, 0);
  EXPECT_EQ(ended.pliesPlayed, 0);
  // The flag fell at the minute, not when someone looked.
  EXPECT_EQ(ended.completedAtUtc,
            QDateTime::fromString(QStringLiteral("2026-03-01T12:01:00.000Z"), Qt::ISODateWithMs));
  // The only event is the completion; the refused move left none.
  const std::vector<BackendGameSessionEvent> events = eventsOf(guest, match.session.id);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].payloadJson.toStdString(),
            R"({"termination":"Timeout","winnerUserId":")" + guest.id().toStdString() +
                R"(","reason":null})");
}

TEST_F(StandInServerTest, EachPlayerPausesOnceAndThePauseStopsTheClock) {
  Match match = startMatch(host, guest, QStringLiteral("5+0"));
  const QString id = match.session.id;
  advance(1s);
  // After 1 s of play, White has 299000 ms when the host pauses.
  const BackendGameSession paused = awaitTask(host.client->pauseSession(id, host.id(), true));
  EXPECT_TRUE(paused.isPaused);
  EXPECT_EQ(paused.pausedByUserId, host.id());
  EXPECT_TRUE(paused.players[0].pauseUsedAtUtc);
  EXPECT_FALSE(paused.players[1].pauseUsedAtUtc);
  advance(30s);
  const BackendGameSession frozen = awaitTask(guest.client->getGameSession(id, guest.id()));
  EXPECT_TRUE(frozen.isPaused);
  // The 30 s paused cost White nothing.
  EXPECT_EQ(frozen.whiteRemainingMs, 299000);

  const BackendApiException moving = refusalOf(host.client->submitMove(
      id, host.id(), QStringLiteral("e2e4"),
      QString::fromStdString(fenAfter(match.session.currentFen->toStdString(), {"e2e4"}))));
  EXPECT_EQ(moving.code, ApiErrorCode::sessionPaused);
  // Only the one who paused may resume, and while paused no second pause starts.
  EXPECT_EQ(refusalOf(guest.client->pauseSession(id, guest.id(), false)).code,
            ApiErrorCode::resumeNotOwner);
  EXPECT_EQ(refusalOf(guest.client->pauseSession(id, guest.id(), true)).code,
            ApiErrorCode::sessionPaused);

  const BackendGameSession resumed = awaitTask(host.client->pauseSession(id, host.id(), false));
  EXPECT_FALSE(resumed.isPaused);
  advance(1s);
  // The clock runs again after the resume: 299000 - 1000 = 298000.
  EXPECT_EQ(awaitTask(host.client->getGameSession(id, host.id())).whiteRemainingMs, 298000);
  // Each player has one pause per game, and the host's is spent.
  EXPECT_EQ(refusalOf(host.client->pauseSession(id, host.id(), true)).code,
            ApiErrorCode::pauseBudgetSpent);

  // The guest's pause ends by itself after its minute, and the clock runs on from there.
  awaitTask(guest.client->pauseSession(id, guest.id(), true));
  advance(61s);
  const BackendGameSession over = awaitTask(host.client->getGameSession(id, host.id()));
  EXPECT_FALSE(over.isPaused);
  EXPECT_FALSE(over.pausedByUserId);
  // The pause ends after 60 s, so 1 s of the 61 counts against White: 298000 - 1000 = 297000.
  EXPECT_EQ(over.whiteRemainingMs, 297000);
}

TEST_F(StandInServerTest, PresenceAndSilenceShowAsDisconnected) {
  const Match match = startMatch(host, guest, std::nullopt);
  const QString id = match.session.id;
  const auto guestSeenByHost = [&] {
    return awaitTask(host.client->getGameSession(id, host.id())).players[1].isConnected();
  };
  // Presence set to false shows the guest as disconnected at once, and a heartbeat brings them
  // back.
  awaitTask(guest.client->updatePlayerPresence(id, guest.id(), false));
  EXPECT_FALSE(guestSeenByHost());
  awaitTask(guest.client->heartbeatSession(id, guest.id()));
  EXPECT_TRUE(guestSeenByHost());
  advance(14s);
  EXPECT_TRUE(guestSeenByHost());
  advance(2s);
  // Connected at 14 s after the heartbeat and not at 16 s, so silence of that length counts as a
  // disconnect.
  EXPECT_FALSE(guestSeenByHost());
  const BackendGameSession back = awaitTask(guest.client->heartbeatSession(id, guest.id()));
  EXPECT_TRUE(back.players[1].isConnected());
  // The host's many reads did not keep them connected, so only heartbeats and presence calls count
  // as signs of life.
  EXPECT_FALSE(back.players[0].isConnected());
}

TEST_F(StandInServerTest, HealthAndReportsNeedNoUser) {
  BackendApiClient anonymous(server().origin());
  // A client with no token reaches health and reports.
  const std::optional<QString> version = awaitTask(anonymous.fetchServerVersion());
  ASSERT_TRUE(version);
  EXPECT_TRUE(version->startsWith(QStringLiteral("stand-in ")));
  EXPECT_EQ(awaitTask(anonymous.sendAppReport(QStringLiteral("0.1.0"), QStringLiteral("journal"),
                                              QStringLiteral("en"), QStringLiteral("linux"))),
            QStringLiteral("R-000001"));
  EXPECT_EQ(server().state().appReportCount(), 1u);
  EXPECT_EQ(server().callCount(QStringLiteral("fetchServerVersion")), 1);
}

TEST_F(StandInServerTest, AnInjectedRefusalReachesTheClientAndChangesNothing) {
  Match match = startMatch(host, guest, std::nullopt);
  struct Case {
    StandInFault fault;
    int status;
    ApiErrorCode code;
    const char* message;
  };
  // The first case carries the client's own text for 503 instead of the server's "down". The
  // second passes the server's message through. The third takes the code and the title from a raw
  // body.
  const std::vector<Case> cases{
      {StandInFault::refused(503, QStringLiteral("INTERNAL_ERROR"), QStringLiteral("down")), 503, ApiErrorCode::internalError,
       "The server is temporarily unavailable. Try again in a moment."},
      {StandInFault::refused(409, QStringLiteral("MOVE_REJECTED"), QStringLiteral("No.")), 409, ApiErrorCode::moveRejected, "No."},
      {StandInFault::refusedWithBody(400, R"({"title":"Bad","code":"TIME_EXPIRED"})"), 400,
       ApiErrorCode::timeExpired, "Bad"},
  };
  int calls = server().callCount(QStringLiteral("submitMove"));
  for (const Case& item : cases) {
    server().injectFault(QStringLiteral("submitMove"), item.fault);
    const QString fen =
        QString::fromStdString(fenAfter(match.session.currentFen->toStdString(), {"e2e4"}));
    const BackendApiException error = refusalOf(
        host.client->submitMove(match.session.id, host.id(), QStringLiteral("e2e4"), fen));
    EXPECT_EQ(error.statusCode, item.status) << item.message;
    EXPECT_EQ(error.code, item.code) << item.message;
    EXPECT_STREQ(error.what(), item.message);
    // Faulted calls are still counted, one per call.
    EXPECT_EQ(server().callCount(QStringLiteral("submitMove")), ++calls);
  }
  // None of the refused moves took effect.
  EXPECT_EQ(awaitTask(host.client->getGameSession(match.session.id, host.id())).pliesPlayed, 0);
  // A fault for one call is spent by it.
  EXPECT_EQ(play(host, match.session, "e2e4").pliesPlayed, 1);
}

TEST_F(StandInServerTest, ASlowAnswerStillCarriesTheCallOutAndADroppedOneDoesNot) {
  // The impatient client gives up after 150 ms.
  Client impatient = signIn(QStringLiteral("zorvathan-impatient"), 150ms);
  // The impatient player hosts and so plays White, making e2e4 its move.
  Match match = startMatch(impatient, guest, std::nullopt);
  const auto classified = [](const std::function<void()>& call) {
    try {
      call();
    } catch (const BackendApiException&) {
      ADD_FAILURE() << "a server refusal instead of a time-out";
    } catch (const std::exception& error) {
      // Only a non-refusal failure is classified, and a timeout is the expected kind.
      return classifyNetworkError(error);
    }
    ADD_FAILURE() << "the call did not time out";
    return NetworkErrorKind::unexpected;
  };
  // A 600 ms delay is well past the 150 ms the client waits.
  server().injectFault(QStringLiteral("submitMove"), StandInFault::delayed(600ms));
  EXPECT_EQ(classified([&] { play(impatient, match.session, "e2e4"); }),
            NetworkErrorKind::timeout);
  // The move was taken although its answer came too late for the client.
  EXPECT_EQ(awaitTask(guest.client->getGameSession(match.session.id, guest.id())).pliesPlayed, 1);

  // With dropped, no answer comes at all, and the call is not carried out.
  server().injectFault(QStringLiteral("offerDraw"), StandInFault::dropped());
  EXPECT_EQ(classified([&] {
              awaitTask(impatient.client->offerDraw(match.session.id, impatient.id()));
            }),
            NetworkErrorKind::timeout);
  EXPECT_FALSE(awaitTask(guest.client->getGameSession(match.session.id, guest.id()))
                   .pendingDrawOfferByUserId);
  // One call only: the dropped call was not sent again, unlike the lost createLobby answer
  // earlier.
  EXPECT_EQ(server().callCount(QStringLiteral("offerDraw")), 1);
}

TEST_F(StandInServerTest, AFaultForEveryCallLastsUntilCleared) {
  // forEveryCall keeps the fault for every later call until it is cleared.
  server().injectFault(QStringLiteral("getActiveGameSession"),
                       StandInFault::refused(500, QStringLiteral("INTERNAL_ERROR")).forEveryCall());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(refusalOf(host.client->getActiveGameSession(host.id())).code,
              ApiErrorCode::internalError);
  }
  server().clearFaults();
  // No match was started, so there is no active session once the fault is gone.
  EXPECT_FALSE(awaitTask(host.client->getActiveGameSession(host.id())));
  // Three faulted calls and one answered call make four.
  EXPECT_EQ(server().callCount(QStringLiteral("getActiveGameSession")), 4);
}

}  // namespace
}  // namespace zorvathan::testing
