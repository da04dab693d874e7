/*
 * Tests MistakePuzzleSession by giving it puzzles built from FEN strings and an analysis coroutine
 * whose answer, failure and delay the test sets, then playing each move as two taps. SetUp clears
 * both puzzle preference keys, and sessionOf wires the session's changed signal to a counter. The
 * better move, the game's own mistake, mates and stalemates are judged without the analysis; other
 * moves stay in checking until the coroutine answers, and settled polls up to three seconds for
 * that. Tests then check status, the shown move, the board, analysis calls and notifications.
 */
#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/game_test_support.h"
#include "support/test_support.h"
#include "core/analysis/game_review.h"
#include "core/analysis/mistake_puzzles.h"
#include "core/game/mistake_puzzle_session.h"
#include "core/platform/app_log.h"
#include "core/platform/preferences_store.h"
#include "rules/chess_board.h"
#include "rules/extended_fen.h"

namespace zorvathan {
namespace {

using namespace std::chrono_literals;
using testing::moveOf;
using testing::tileOf;

// The board's own FEN of a position, as the review stores it.
std::string fenOf(std::string_view fen) {
  // The FEN is parsed into a setup and re-rendered by the board with the parsed side to move, so
  // the result is in ChessBoard::toFen's form rather than the literal written in the test.
  const std::optional<CustomGameSetup> setup = parseFenToCustomSetup(fen);
  const ChessBoard board = ChessBoard::fromSetup(*setup);
  return board.toFen(setup->sideToMove);
}

// The best move is written in coordinate form and the same text becomes bestNotation, which reveal
// later shows; the default ChessPieceType::promotion marks a better move stored without its piece,
// which accepts any promotion piece.
MistakePuzzle puzzleAt(std::string_view fen, std::string_view best, std::string played,
                       double bestShare, ChessPieceType bestPromotion = ChessPieceType::promotion) {
  MistakePuzzle puzzle;
  puzzle.fen = fenOf(fen);
  puzzle.played = std::move(played);
  puzzle.best = moveOf(best, bestPromotion);
  puzzle.bestNotation = std::string(best);
  puzzle.bestShare = bestShare;
  puzzle.mark = MoveMark::blunder;
  puzzle.savedAt = QDateTime::fromMSecsSinceEpoch(1700000000000);
  return puzzle;
}

// White's back rank is weak: Ra3 lets Re1 mate.
constexpr std::string_view backRank = "4r1k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1 -";

// An analysis whose answers the test sets: the share that the user's move keeps for White.
struct FakeAnalysis {
  // Counts invocations so each test can tell whether the session consulted the engine at all.
  int calls = 0;
  // Left empty, the coroutine returns no analysis, which the session reports as noEngine.
  std::optional<double> moverShare;
  bool fails = false;
  // A nonzero delay keeps the session in checking long enough to reveal or dispose before the
  // answer arrives.
  std::chrono::milliseconds delay{0};

  // The lambda captures this, and tests reassign fake in place, so settings changed after a
  // session is made still reach it, as the retry in NoEngineAnswerResetsTheBoard relies on.
  MistakePuzzleSession::Analysis function() {
    return [this](std::string fen,
                  ZorvathanRulesProfile) -> QCoro::Task<std::optional<ZorvathanAnalysis>> {
      ++calls;
      // The position sent must be the one after the user's move, with Black to reply.
      EXPECT_NE(fen.find(" b "), std::string::npos) << "the reply's side is to move";
      // Both settings are copied before the co_await, so a change made during the delay does not
      // alter this answer.
      const std::optional<double> share = moverShare;
      const bool failing = fails;
      if (delay.count() > 0) co_await QCoro::sleepFor(delay);
      if (failing) throw std::runtime_error("engine gone");
      // Black's share is 1 - moverShare, e.g. 0.58 leaves 0.42, which is converted to centipawns
      // and rounded; the move text and the last two fields are fixed.
      if (!share) co_return std::nullopt;
      // Black is to move: its score is what White's share leaves it.
      co_return ZorvathanAnalysis{QStringLiteral("e8e1"),
                                  static_cast<int>(std::lround(GameReview::centipawns(1 - *share))),
                                  0, 10};
    };
  }
};

class MistakePuzzleSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::testApp();
    PreferencesStore::instance().remove("mistakePuzzles");
    PreferencesStore::instance().remove("mistakePuzzlesSolved");
  }
  // Each notification from the session adds to notifications, which tests compare to expected
  // counts.
  std::unique_ptr<MistakePuzzleSession> sessionOf(std::vector<MistakePuzzle> puzzles) {
    auto session = std::make_unique<MistakePuzzleSession>(std::move(puzzles), fake.function());
    QObject::connect(session.get(), &MistakePuzzleSession::changed, [this] { ++notifications; });
    return session;
  }
  // A coordinate move such as "h2h3" becomes a tap on h2 then a tap on h3.
  static void play(MistakePuzzleSession& session, std::string_view move) {
    session.tap(tileOf(move.substr(0, 2)));
    session.tap(tileOf(move.substr(2, 2)));
  }
  // Returns false if the status is still checking after three seconds, which ASSERT_TRUE turns
  // into a failure.
  static bool settled(const MistakePuzzleSession& session) {
    return testing::waitUntil([&] { return session.status() != MistakePuzzleStatus::checking; },
                              3s);
  }

  FakeAnalysis fake;
  int notifications = 0;
};

// With bestShare 0.62, a reply keeping 0.58 (0.04 less) is solved and 0.56 (0.06 less) is wrong; a
// stalemate, judged without the engine, is solved against 0.54 but wrong against 0.56.
TEST_F(MistakePuzzleSessionTest, MovesAreJudgedAgainstWhatTheBetterMoveKeeps) {
  const struct {
    const char* why;
    std::string_view fen;
    std::string_view move;
    double bestShare;
    std::optional<double> moverShare;
    MistakePuzzleStatus expected;
    bool asksEngine;
  } cases[] = {
      {"the better move", backRank, "h2h3", 0.62, std::nullopt, MistakePuzzleStatus::solved, false},
      {"the game's mistake", backRank, "a1a3", 0.62, 0.9, MistakePuzzleStatus::wrong, false},
      {"close enough", backRank, "g2g3", 0.62, 0.58, MistakePuzzleStatus::solved, true},
      {"too much lost", backRank, "g2g3", 0.62, 0.56, MistakePuzzleStatus::wrong, true},
      {"another loser", backRank, "a1a2", 0.62, 0.0, MistakePuzzleStatus::wrong, true},
      {"a mate", "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1 -", "a1a8", 0.9, std::nullopt,
       MistakePuzzleStatus::solved, false},
      {"a stalemate against a small edge", "7k/8/8/6Q1/8/8/8/6K1 w - - 0 1 -", "g5g6", 0.54,
       std::nullopt, MistakePuzzleStatus::solved, false},
      {"a stalemate against a win", "7k/8/8/6Q1/8/8/8/6K1 w - - 0 1 -", "g5g6", 0.56, std::nullopt,
       MistakePuzzleStatus::wrong, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    fake = FakeAnalysis{};
    fake.moverShare = c.moverShare;
    // Every case stores h2h3 as the better move and Ra3 as the game's move, so a1a3 repeats the
    // mistake.
    auto session = sessionOf({puzzleAt(c.fen, "h2h3", "Ra3", c.bestShare)});
    play(*session, c.move);
    ASSERT_TRUE(settled(*session));
    EXPECT_EQ(session->status(), c.expected);
    EXPECT_EQ(fake.calls, c.asksEngine ? 1 : 0);
    ASSERT_TRUE(session->shownMove());
    EXPECT_EQ(*session->shownMove(), moveOf(c.move));
    // A wrong move is taken back, so its start tile holds the piece again; a solved one leaves it
    // empty.
    const ChessPiecePtr& from = session->board().tiles[tileOf(c.move.substr(0, 2))];
    if (c.expected == MistakePuzzleStatus::wrong) {
      EXPECT_TRUE(from) << "a wrong move is taken back";
    } else {
      EXPECT_FALSE(from) << "a solved puzzle keeps the move on the board";
    }
  }
}

TEST_F(MistakePuzzleSessionTest, ASolvedPuzzleLeavesTheStore) {
  const MistakePuzzle puzzle = puzzleAt(backRank, "h2h3", "Ra3", 0.6);
  testing::awaitTask(MistakePuzzles::add(puzzle));
  auto session = sessionOf({puzzle});
  play(*session, "h2h3");
  // No settling is needed: the better move is judged at once, without the engine.
  ASSERT_EQ(session->status(), MistakePuzzleStatus::solved);
  EXPECT_TRUE(testing::awaitTask(MistakePuzzles::load()).empty());
  // The position never comes back.
  testing::awaitTask(MistakePuzzles::add(puzzle));
  EXPECT_TRUE(testing::awaitTask(MistakePuzzles::load()).empty());
}

TEST_F(MistakePuzzleSessionTest, TappingSelectsOnlyTheUsersPieces) {
  auto session = sessionOf({puzzleAt(backRank, "h2h3", "Ra3", 0.6)});
  EXPECT_EQ(session->sideToMove(), Player::player1);
  session->tap(tileOf("e8"));
  EXPECT_FALSE(session->selectedTile()) << "the other side's piece";
  session->tap(tileOf("a1"));
  EXPECT_EQ(session->selectedTile(), tileOf("a1"));
  EXPECT_FALSE(session->targets().empty());
  session->tap(tileOf("a1"));
  EXPECT_FALSE(session->selectedTile()) << "a second tap puts it down";
  EXPECT_TRUE(session->targets().empty());
  session->tap(tileOf("d4"));
  EXPECT_FALSE(session->selectedTile());
  // Four taps give four notifications, even the ignored tap on Black's piece and the one on empty
  // d4.
  EXPECT_EQ(notifications, 4);
}

TEST_F(MistakePuzzleSessionTest, PromotionWaitsForThePiece) {
  constexpr std::string_view pawn = "8/4P3/8/8/8/8/k7/4K3 w - - 0 1 -";
  // A better move stored without its piece accepts any piece.
  auto any = sessionOf({puzzleAt(pawn, "e7e8", "Kd2", 0.9)});
  EXPECT_EQ(any->promotionChoices(),
            (std::vector<ChessPieceType>{ChessPieceType::queen, ChessPieceType::rook,
                                         ChessPieceType::bishop, ChessPieceType::knight}));
  play(*any, "e7e8");
  ASSERT_TRUE(any->pendingPromotion());
  EXPECT_EQ(any->status(), MistakePuzzleStatus::waiting);
  // While a promotion is pending, taps are ignored and the pawn's tile stays selected.
  any->tap(tileOf("e1"));
  EXPECT_EQ(any->selectedTile(), tileOf("e7")) << "taps wait for the piece";
  any->promote(ChessPieceType::knight);
  EXPECT_EQ(any->status(), MistakePuzzleStatus::solved);
  EXPECT_EQ(fake.calls, 0);

  // A better move with its piece wants that piece; another one is judged.
  fake.moverShare = 0.2;
  auto queen = sessionOf({puzzleAt(pawn, "e7e8", "Kd2", 0.9, ChessPieceType::queen)});
  play(*queen, "e7e8");
  // A rook where the queen is stored goes to the engine; keeping 0.2 against 0.9 is wrong.
  queen->promote(ChessPieceType::rook);
  ASSERT_TRUE(settled(*queen));
  EXPECT_EQ(queen->status(), MistakePuzzleStatus::wrong);
  EXPECT_EQ(fake.calls, 1);

  // Without a waiting move, promote only puts the piece down.
  queen->tap(tileOf("e1"));
  ASSERT_TRUE(queen->selectedTile());
  queen->promote(ChessPieceType::queen);
  EXPECT_FALSE(queen->selectedTile());
  EXPECT_EQ(queen->status(), MistakePuzzleStatus::wrong);
}

TEST_F(MistakePuzzleSessionTest, NextAfterSolvingShowsTheFollowingPuzzle) {
  const std::vector<MistakePuzzle> three = {
      puzzleAt(backRank, "h2h3", "Ra3", 0.6),
      puzzleAt("6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1 -", "a1a8", "Kf1", 0.9),
      puzzleAt("7k/8/8/6Q1/8/8/8/6K1 w - - 0 1 -", "g5g7", "Qg6", 0.9),
  };
  auto session = sessionOf(three);
  // Moving on without solving keeps all three puzzles and just advances the index.
  session->next();
  EXPECT_EQ(session->index(), 1);
  play(*session, "a1a8");
  ASSERT_EQ(session->status(), MistakePuzzleStatus::solved);
  // The solved puzzle leaves the list, so index 1 now holds the third puzzle and the list has two.
  session->next();
  EXPECT_EQ(session->puzzles().size(), 2u);
  EXPECT_EQ(session->index(), 1);
  EXPECT_EQ(session->puzzle().fen, three[2].fen);
  EXPECT_EQ(session->status(), MistakePuzzleStatus::waiting);
  EXPECT_FALSE(session->shownMove());

  // Solving the last of the list wraps to the first.
  play(*session, "g5g7");
  ASSERT_EQ(session->status(), MistakePuzzleStatus::solved);
  // The solved third puzzle leaves the list, and the index wraps to 0, the first puzzle.
  session->next();
  EXPECT_EQ(session->index(), 0);
  EXPECT_EQ(session->puzzle().fen, three[0].fen);

  // The last remaining puzzle stays once solved.
  play(*session, "h2h3");
  // With a single puzzle left, solving and next keep it and its solved status.
  session->next();
  EXPECT_EQ(session->puzzles().size(), 1u);
  EXPECT_EQ(session->status(), MistakePuzzleStatus::solved);
}

TEST_F(MistakePuzzleSessionTest, RevealAndDisposeDropALateJudgement) {
  fake.moverShare = 0.6;
  fake.delay = 80ms;
  auto session = sessionOf({puzzleAt(backRank, "h2h3", "Ra3", 0.6)});
  play(*session, "g2g3");
  // The 80 ms delay holds the verdict, so the session is still checking here.
  EXPECT_EQ(session->status(), MistakePuzzleStatus::checking);
  session->tap(tileOf("a1"));
  EXPECT_FALSE(session->selectedTile()) << "no taps while the engine judges";
  session->reveal();
  EXPECT_EQ(session->status(), MistakePuzzleStatus::revealed);
  EXPECT_EQ(session->shownMove(), moveOf("h2h3"));
  EXPECT_EQ(session->shownNotation(), "h2h3");
  // The late answer arrives within 200 ms but no longer changes the revealed status.
  testing::runEventsFor(200ms);
  EXPECT_EQ(session->status(), MistakePuzzleStatus::revealed);

  auto disposed = sessionOf({puzzleAt(backRank, "h2h3", "Ra3", 0.6)});
  play(*disposed, "g2g3");
  const int before = notifications;
  // After dispose the answer is dropped: status stays checking and no notification is sent.
  disposed->dispose();
  testing::runEventsFor(200ms);
  EXPECT_EQ(disposed->status(), MistakePuzzleStatus::checking);
  EXPECT_EQ(notifications, before);
}

TEST_F(MistakePuzzleSessionTest, NoEngineAnswerResetsTheBoard) {
  // A missing answer and a thrown exception both end in noEngine with the move taken back.
  for (const bool throws : {false, true}) {
    SCOPED_TRACE(throws);
    fake = FakeAnalysis{};
    fake.fails = throws;
    auto session = sessionOf({puzzleAt(backRank, "h2h3", "Ra3", 0.6)});
    play(*session, "g2g3");
    ASSERT_TRUE(settled(*session));
    EXPECT_EQ(session->status(), MistakePuzzleStatus::noEngine);
    EXPECT_TRUE(session->board().tiles[tileOf("g2")]);
    // The user may try again.
    fake.moverShare = 0.6;
    fake.fails = false;
    play(*session, "g2g3");
    ASSERT_TRUE(settled(*session));
    EXPECT_EQ(session->status(), MistakePuzzleStatus::solved);
  }
}

}  // namespace
}  // namespace zorvathan
