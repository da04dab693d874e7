// The host decides every guest move: a stand-in guest on a raw socket submits moves and reads
// the host's answers.
#include <gtest/gtest.h>

#include <QTcpSocket>
#include <memory>

#include "core/game/app_model.h"
#include "core/game/game_controller.h"
#include "core/lan/in_process_lan_mdns.h"
#include "core/lan/lan_line_reader.h"
#include "core/lan/lan_session_controller.h"
#include "core/persistence/game_state_storage.h"
#include "rules/custom_setup_validator.h"
#include "support/game_test_support.h"

namespace zorvathan {
namespace {

using testing::awaitTask;
using testing::tileOf;
using testing::waitUntil;

// A guest that speaks the protocol by hand.
class StandInGuest {
 public:
  // connectToHost returns at once and SetUp waits with waitForConnected; every decodable line from
  // the host is kept in received, in arrival order, so tests can scan it from an index.
  explicit StandInGuest(int port) {
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    QObject::connect(&socket, &QTcpSocket::readyRead, [this] {
      for (const QByteArray& line : reader.feed(socket.readAll())) {
        if (auto message = LanProtocol::tryDecode(line)) received.push_back(*message);
      }
    });
  }
  void send(const LanMessage& message) {
    socket.write(LanProtocol::encode(message));
    socket.flush();
  }
  // The next message of `type` after `from`, waiting for it.
  std::optional<LanMessage> next(const std::string& type, std::size_t& from) {
    std::optional<LanMessage> found;
    // Polls until a match turns up or waitUntil times out; on timeout found stays empty and from
    // is left at the end of received.
    waitUntil([&] {
      for (; from < received.size(); ++from) {
        if (received[from]["type"] == type) {
          // from++ here because returning skips the loop's own increment; without it the next call
          // would find this same message again.
          found = received[from++];
          return true;
        }
      }
      return false;
    });
    return found;
  }

  QTcpSocket socket;
  LanLineReader reader;
  std::vector<LanMessage> received;
};

class LanHostAuthority : public ::testing::Test {
 protected:
  // Every test starts with a hosting controller whose guest has connected and said hello, the host
  // having recorded its name.
  void SetUp() override {
    model = std::make_unique<AppModel>();
    host = std::make_unique<LanSessionController>(std::make_shared<InProcessLanMdns>(), LanTimings{});
    host->bindAppModel(*model);
    awaitTask(host->startHosting(QStringLiteral("Table")));
    guest = std::make_unique<StandInGuest>(*host->state().localPort);
    ASSERT_TRUE(guest->socket.waitForConnected(2000));
    guest->send(LanProtocol::hello(QStringLiteral("Stand-in")));
    ASSERT_TRUE(waitUntil([&] { return host->state().guestName.has_value(); }));
  }
  void TearDown() override { host->dispose(); }

  // Every message sent before has been handled once the host answers a ping.
  void handled() {
    // Searching starts at the current size, so a pong from an earlier call is not taken.
    std::size_t read = guest->received.size();
    guest->send(LanProtocol::ping(4242));
    ASSERT_TRUE(guest->next("pong", read));
  }

  std::string boardText() const {
    // The moves entry of a snapshot, dumped as text; comparing it before and after shows whether a
    // submission changed the board.
    return GameStateStorage::buildStateSnapshot(*model)["moves"].dump();
  }

  std::unique_ptr<AppModel> model;
  std::unique_ptr<LanSessionController> host;
  std::unique_ptr<StandInGuest> guest;
};

struct MoveCase {
  const char* name;
  LanMessage submit;
  const char* answer;
  // The reject reason for move_reject cases; the accepted case leaves it empty.
  std::optional<std::string> reasonOrPromotion;
};


TEST_F(LanHostAuthority, GuestMovesInAStandardMatch) {
  awaitTask(host->startStandardMatch());
  // White's first move, by the host.
  awaitTask(host->submitLocalMove(Move{tileOf("e2"), tileOf("e4")}));
  // read stays shared across the cases, so each answer is searched for after the previous case's
  // messages.
  std::size_t read = 0;
  ASSERT_TRUE(guest->next("move_accept", read));

  // The cases run in order on one board: after e7-e5 is accepted it is White's turn, so Black's
  // d7-d5 is refused with the same reason as an empty or White source, as is the off-board tile
  // 99.
  const std::vector<MoveCase> cases = {
      {"empty source", LanProtocol::moveSubmit(tileOf("e5"), tileOf("e4"), std::nullopt), "move_reject",
       "No movable piece on the submitted source tile."},
      {"a White piece", LanProtocol::moveSubmit(tileOf("e4"), tileOf("e5"), std::nullopt), "move_reject",
       "No movable piece on the submitted source tile."},
      {"tile 99", LanProtocol::moveSubmit(99, tileOf("e5"), std::nullopt), "move_reject",
       "No movable piece on the submitted source tile."},
      {"illegal target", LanProtocol::moveSubmit(tileOf("e7"), tileOf("e4"), std::nullopt), "move_reject",
       "Submitted move is not legal."},
      {"legal move", LanProtocol::moveSubmit(tileOf("e7"), tileOf("e5"), std::nullopt), "move_accept",
       std::nullopt},
      {"Black again, White to move", LanProtocol::moveSubmit(tileOf("d7"), tileOf("d5"), std::nullopt),
       "move_reject", "No movable piece on the submitted source tile."},
  };
  for (const MoveCase& c : cases) {
    const std::string before = boardText();
    guest->send(c.submit);
    const std::optional<LanMessage> answer = guest->next(c.answer, read);
    ASSERT_TRUE(answer) << c.name;
    if (std::string(c.answer) == "move_reject") {
      EXPECT_EQ((*answer)["reason"], *c.reasonOrPromotion) << c.name;
      EXPECT_EQ(boardText(), before) << c.name;
    } else {
      EXPECT_NE(boardText(), before) << c.name;
    }
    // Every answer is followed by the host's state.
    EXPECT_TRUE(guest->next("state_sync", read)) << c.name;
  }
  // Two moves: the host's e2-e4 and the guest's e7-e5; no refused submission added one.
  EXPECT_EQ(model->gameController()->board.moveStack.size(), 2u);
}

// Black to move with a pawn on b2 (its king on a8, White's king on h1 and a pawn on h2, so that
// no promotion ends the game by material): the promotion square is b1.
CustomGameSetup promotionPosition(ZorvathanRulesProfile profile) {
  CustomGameSetup setup;
  setup.sideToMove = Player::player2;
  setup.rulesProfile = profile;
  const auto piece = [&](int id, ChessPieceType type, Player player, int tile) {
    auto made = std::make_shared<ChessPiece>();
    made->id = id;
    made->type = type;
    made->player = player;
    made->tile = tile;
    made->moveCount = 1;
    setup.pieces.push_back(made);
  };
  // Tiles count from a8 as 0, eight to a rank: 63 = 7*8+7 is h1, 0 is a8, 55 = 6*8+7 is h2 and 49
  // = 6*8+1 is b2.
  piece(1, ChessPieceType::king, Player::player1, 63);
  piece(2, ChessPieceType::king, Player::player2, 0);
  piece(3, ChessPieceType::pawn, Player::player2, 49);
  piece(4, ChessPieceType::pawn, Player::player1, 55);
  return setup;
}

TEST_F(LanHostAuthority, PromotionsNameThePiecePlayedUnderEitherRules) {
  struct Case {
    const char* name;
    ZorvathanRulesProfile profile;
    std::optional<char> letter;
    const char* played;
  };
  // Without a letter the standard rules promote to q and the variant ones to z; the king letter is
  // no choice and also gives z.
  const std::vector<Case> cases = {
      {"standard, no letter", ZorvathanRulesProfile::standard, std::nullopt, "q"},
      {"variant, no letter", ZorvathanRulesProfile::variant, std::nullopt, "z"},
      {"standard, knight", ZorvathanRulesProfile::standard, 'n', "n"},
      {"variant, chancellor", ZorvathanRulesProfile::variant, 'c', "c"},
      {"variant, king letter is no choice", ZorvathanRulesProfile::variant, 'k', "z"},
  };
  awaitTask(host->startStandardMatch());
  for (const Case& c : cases) {
    // The host's board is put in place directly; the LAN match stays on.
    model->newCustomGame(promotionPosition(c.profile));
    ASSERT_TRUE(model->networkMatch().isLan()) << c.name;
    std::size_t read = guest->received.size();
    // 49 to 57 is b2 to b1 (57 = 7*8+1), the pawn's promotion square.
    guest->send(LanProtocol::moveSubmit(49, 57, c.letter));
    const std::optional<LanMessage> answer = guest->next("move_accept", read);
    ASSERT_TRUE(answer) << c.name;
    EXPECT_EQ((*answer)["promotion"], c.played) << c.name;
    // The promoted piece on b1 belongs to Black, the side the guest moves.
    EXPECT_EQ(model->gameController()->board.tiles[57]->player, Player::player2) << c.name;
    EXPECT_TRUE(guest->next("state_sync", read)) << c.name;
  }
}

TEST_F(LanHostAuthority, NoMovesAfterTheEndOrDuringAPause) {
  awaitTask(host->startStandardMatch());
  awaitTask(host->submitLocalMove(Move{tileOf("e2"), tileOf("e4")}));
  std::size_t read = 0;
  ASSERT_TRUE(guest->next("move_accept", read));

  // A pause taken on the host's side: the guest's move is refused, the board is unchanged, and a
  // state_sync still follows.
  model->toggleNetworkMatchPause();
  ASSERT_TRUE(model->isPaused());
  std::string before = boardText();
  guest->send(LanProtocol::moveSubmit(tileOf("e7"), tileOf("e5"), std::nullopt));
  std::optional<LanMessage> answer = guest->next("move_reject", read);
  ASSERT_TRUE(answer);
  EXPECT_EQ(boardText(), before);
  EXPECT_TRUE(guest->next("state_sync", read));

  model->toggleNetworkMatchPause();
  ASSERT_FALSE(model->isPaused());
  // The game ended on the host's board (the session has not closed it yet).
  model->endMatchByAgreement();
  before = boardText();
  // With the game over but the session still in its match, a guest move is refused all the same.
  guest->send(LanProtocol::moveSubmit(tileOf("e7"), tileOf("e5"), std::nullopt));
  answer = guest->next("move_reject", read);
  ASSERT_TRUE(answer);
  EXPECT_EQ(boardText(), before);
}

TEST_F(LanHostAuthority, AGuestsErrorMessageDoesNotStopTheHost) {
  awaitTask(host->startStandardMatch());
  // An error message from the guest is only logged; the host stays connected.
  guest->send(LanProtocol::error(QStringLiteral("stop")));
  ASSERT_TRUE(waitUntil([&] {
    return host->state().logs.contains(QStringLiteral("Ignored error message from guest: stop"));
  }));
  EXPECT_EQ(host->state().status, LanSessionStatus::connected);
  // Searching from here, two snapshots arriving after the error show the host keeps sending them.
  std::size_t read = guest->received.size();
  // Snapshots keep coming.
  EXPECT_TRUE(guest->next("state_sync", read));
  EXPECT_TRUE(guest->next("state_sync", read));
}

// Black's half of the orthodox start, as a guest's editor hands it in.
std::string blackHalf() {
  CustomGameSetup half;
  half.rulesProfile = ZorvathanRulesProfile::standard;
  // Copies of the player2 pieces only, so the standard setup's own pieces are not shared with the
  // half.
  for (const ChessPiecePtr& piece : buildStandardSetup().pieces) {
    if (piece->player == Player::player2) half.pieces.push_back(std::make_shared<ChessPiece>(*piece));
  }
  return GameStateStorage::serializeCustomSetup(half);
}

TEST_F(LanHostAuthority, GuestMessagesOutsideTheirPhaseChangeNothingOnTheHost) {
  struct Case {
    const char* name;
    LanMessage message;
    // The host's answer, if any.
    std::optional<std::string> answer;
  };
  // Each message is out of place in the lobby or not the guest's to send; only the move gets an
  // answer, move_reject, and the rest pass silently.
  const std::vector<Case> cases = {
      {"hidden setup in the lobby", LanProtocol::customSetupSubmit(blackHalf()), std::nullopt},
      {"a move in the lobby", LanProtocol::moveSubmit(tileOf("e7"), tileOf("e5"), std::nullopt),
       "move_reject"},
      {"a pause in the lobby", LanProtocol::matchPause(true), std::nullopt},
      {"a resume in the lobby", LanProtocol::matchPause(false), std::nullopt},
      {"a resignation in the lobby", LanProtocol::matchResign(), std::nullopt},
      {"a draw offer in the lobby", LanProtocol::drawOffer(), std::nullopt},
      {"a match start from the guest", LanProtocol::startStandardMatch(), std::nullopt},
      {"a setup phase from the guest", LanProtocol::beginCustomSetup(), std::nullopt},
  };
  // Taken once: no case may move the phase or launch ids away from this lobby state.
  const LanSessionState before = host->state();
  for (const Case& c : cases) {
    std::size_t read = guest->received.size();
    guest->send(c.message);
    // The pong proves the case's message was handled before the host's state is read.
    handled();
    const LanSessionState& now = host->state();
    EXPECT_EQ(now.status, LanSessionStatus::connected) << c.name;
    EXPECT_FALSE(now.errorMessage) << c.name << ": " << now.errorMessage.value_or(QString()).toStdString();
    EXPECT_EQ(now.phase, before.phase) << c.name;
    EXPECT_FALSE(now.customSetupActive) << c.name;
    EXPECT_FALSE(now.guestCustomSetupLocked) << c.name;
    EXPECT_EQ(now.hiddenSetupLaunchId, before.hiddenSetupLaunchId) << c.name;
    EXPECT_EQ(now.standardMatchLaunchId, before.standardMatchLaunchId) << c.name;
    EXPECT_FALSE(model->networkMatch().isLan()) << c.name;
    EXPECT_FALSE(model->isPaused()) << c.name;
    // Not even the hidden-setup submission may draw a custom_setup_status reply.
    bool setupStatusSent = false;
    for (std::size_t i = read; i < guest->received.size(); ++i) {
      if (guest->received[i]["type"] == "custom_setup_status") setupStatusSent = true;
    }
    EXPECT_FALSE(setupStatusSent) << c.name;
    if (c.answer) {
      EXPECT_TRUE(guest->next(*c.answer, read)) << c.name;
    }
  }
}

TEST_F(LanHostAuthority, AGuestCannotEndTheHostsPauseNorLockASetupDuringTheMatch) {
  awaitTask(host->startStandardMatch());
  model->toggleNetworkMatchPause();
  ASSERT_TRUE(model->isPaused());
  // The host paused, so the guest's resume is ignored: the pause stays with player1 and the notice
  // stays pausedLocal.
  guest->send(LanProtocol::matchPause(false));
  handled();
  EXPECT_TRUE(model->isPaused());
  EXPECT_EQ(model->networkMatch().pausedBy, Player::player1);
  EXPECT_EQ(model->networkMatch().lan.notice, LanMatchNoticeType::pausedLocal);
  // The host moves only after its own resume.
  model->toggleNetworkMatchPause();
  ASSERT_FALSE(model->isPaused());

  // The guest's own pause is the guest's to end.
  guest->send(LanProtocol::matchPause(true));
  handled();
  EXPECT_TRUE(model->isPaused());
  // A pause from the guest is recorded as player2's, and that one the guest may end.
  EXPECT_EQ(model->networkMatch().pausedBy, Player::player2);
  guest->send(LanProtocol::matchPause(false));
  handled();
  EXPECT_FALSE(model->isPaused());

  std::size_t read = guest->received.size();
  // A hidden setup handed in during the match is ignored: the phase stays inMatch and no
  // custom_setup_status comes back.
  guest->send(LanProtocol::customSetupSubmit(blackHalf()));
  handled();
  EXPECT_FALSE(host->state().customSetupActive);
  EXPECT_EQ(host->state().phase, LanSessionPhase::inMatch);
  EXPECT_EQ(host->state().status, LanSessionStatus::connected);
  for (std::size_t i = read; i < guest->received.size(); ++i) {
    EXPECT_NE(guest->received[i]["type"], "custom_setup_status");
  }
}

}  // namespace
}  // namespace zorvathan
