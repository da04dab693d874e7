/*
 * Checks the engine's legality rules on small hand-built positions by asking whether a move text
 * is among the generated moves. The table cases cover castling through attacked squares, variant
 * double steps and promotions by side and profile, and attacks by compound pieces. Separate tests
 * follow en passant through do and undo, count promotions, infer a side's profile from its pieces
 * and refuse broken or impossible texts. A last test damages valid texts at random and checks each
 * accepted position.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine_test_support.h"

namespace zorvathan::engine {
namespace {

// Turns each generated legal move into the engine's own move text, sorted so the same position
// always gives the same list.
std::vector<std::string> legalMoves(Position& pos) {
  MoveList list;
  generateLegal(pos, list);
  std::vector<std::string> texts;
  for (int i = 0; i < list.size; ++i) texts.push_back(pos.moveToText(list.moves[i]));
  std::sort(texts.begin(), texts.end());
  return texts;
}

bool contains(const std::vector<std::string>& moves, const std::string& m) {
  return std::find(moves.begin(), moves.end(), m) != moves.end();
}

// One expectation: whether the move text appears among the legal moves of fen when it is read with
// profile.
struct MoveCase {
  const char* name;
  const char* fen;
  int profile;
  const char* move;
  bool legal;
};

// Hand-checked rule cases: castling with the attack test in the chess sense, the variant
// sides' double steps and promotions.
const MoveCase kMoveCases[] = {
    {"castling both ways", "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1 -", kAutoDetect, "e1g1", true},
    {"castling queen side", "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1 -", kAutoDetect, "e1c1", true},
    // An enemy pawn on e2 attacks d1 and f1 without standing on them.
    {"pawn diagonal stops king side", "4k3/8/8/8/8/8/4p3/R3K2R w KQ - 0 1 -", kAutoDetect, "e1g1",
     false},
    {"pawn diagonal stops queen side", "4k3/8/8/8/8/8/4p3/R3K2R w KQ - 0 1 -", kAutoDetect, "e1c1",
     false},
    // A variant pawn on g3 could step to g1, but a forward step attacks nothing.
    {"pawn forward step does not stop castling", "4k3/8/8/8/8/6p1/8/4K2R w K - 0 1 v g3", kVariant,
     "e1g1", true},
    {"a piece on b1 blocks", "4k3/8/8/8/8/8/8/Rb2K3 w Q - 0 1 -", kAutoDetect, "e1c1", false},
    {"b1 attacked from afar", "4k3/8/8/8/4b3/8/8/R3K3 w Q - 0 1 -", kAutoDetect, "e1c1", true},
    {"no castling out of check", "4k3/8/8/8/8/8/8/R3K2r w Q - 0 1 -", kAutoDetect, "e1c1", false},
    {"variant side never castles", "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1 V -", kVariant, "e1g1", false},
    {"variant pawn double step from row 4", "4k3/8/8/8/4P3/8/8/4K3 w - - 0 1 V e4", kVariant,
     "e4e6", true},
    {"moved variant pawn single step only", "4k3/8/8/8/4P3/8/8/4K3 w - - 0 1 V -", kVariant, "e4e6",
     false},
    {"orthodox pawn off home row single step", "4k3/8/8/8/4P3/8/8/4K3 w - - 0 1 -", kAutoDetect,
     "e4e6", false},
    {"variant pawn on first rank double steps", "4k3/8/8/8/8/8/8/P3K3 w - - 0 1 V a1", kVariant,
     "a1a3", true},
    {"black variant double step promotes", "4k3/8/8/8/8/p7/8/4K3 b - - 0 1 v a3", kVariant, "a3a1z",
     true},
    {"archbishop promotion for variant side", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1 V -", kVariant,
     "a7a8a", true},
    {"no archbishop on a standard board", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1 V -", kStandard, "a7a8a",
     false},
    {"no archbishop for an orthodox side", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1 v -", kVariant, "a7a8a",
     false},
    {"auto-detect follows field 7", "4k3/P7/8/8/8/8/8/4K3 w - - 0 1 V -", kAutoDetect, "a7a8c",
     true},
    {"pinned archbishop slides on the pin line", "4k3/8/8/8/1b6/8/3A4/4K3 w - - 0 1 V -", kVariant,
     "d2c3", true},
    {"pinned archbishop cannot leap", "4k3/8/8/8/1b6/8/3A4/4K3 w - - 0 1 V -", kVariant, "d2f3",
     false},
    {"chancellor attacks as a knight", "4k3/8/3C4/8/8/8/8/4K3 b - - 0 1 V -", kVariant, "e8f7",
     false},
    {"chancellor attacks as a rook", "4k3/8/3C4/8/8/8/8/4K3 b - - 0 1 V -", kVariant, "e8d8",
     false},
    {"chancellor leaves e7 free", "4k3/8/3C4/8/8/8/8/4K3 b - - 0 1 V -", kVariant, "e8e7", true},
};

TEST(EngineRules, MoveCases) {
  for (const MoveCase& c : kMoveCases) {
    // A refused text ends the test with the case's name; a wrong answer is reported and the next
    // case still runs.
    auto pos = testing::positionFrom(c.fen, c.profile);
    ASSERT_TRUE(pos) << c.name;
    EXPECT_EQ(contains(legalMoves(*pos), c.move), c.legal) << c.name;
  }
}

TEST(EngineRules, EnPassantAfterAVariantDoubleStep) {
  // Field 8 lists d6, so this black variant pawn may still step twice although d6 is not Black's
  // usual starting row.
  auto pos = testing::positionFrom("4k3/8/3p4/8/4P3/8/8/4K3 b - - 0 1 v d6", kVariant);
  ASSERT_TRUE(pos);
  // moveFromText gives kNoMove for a text that is not a legal move here, so this assert also
  // checks that the double step is allowed.
  Move step = pos->moveFromText("d6d4");
  ASSERT_NE(step, kNoMove);
  pos->doMove(step);
  // d6-d4 skipped d5: the e4 pawn takes there and removes the pawn on d4.
  ASSERT_TRUE(contains(legalMoves(*pos), "e4d5"));
  Move capture = pos->moveFromText("e4d5");
  pos->doMove(capture);
  // Squares count from a1 = 0 as rank times 8 plus file: d4 = 3*8+3 = 27, d5 = 35, d6 = 43.
  EXPECT_EQ(pos->pieceOn(27), kNoPiece);                  // d4
  EXPECT_EQ(pos->pieceOn(35), makePiece(kWhite, kPawn));  // d5
  pos->undoMove(capture);
  // Undone in the reverse order of making; the black pawn must then be back on d6.
  pos->undoMove(step);
  EXPECT_EQ(pos->pieceOn(43), makePiece(kBlack, kPawn));
}

TEST(EngineRules, EnPassantSquareFromTheFenIsHonoured) {
  auto pos = testing::positionFrom("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2 -");
  ASSERT_TRUE(pos);
  EXPECT_TRUE(contains(legalMoves(*pos), "e5d6"));
  // The en-passant capture that would expose the king is refused.
  auto pinned = testing::positionFrom("8/8/8/K2pP2r/8/8/8/4k3 w - d6 0 2 -");
  ASSERT_TRUE(pinned);
  EXPECT_FALSE(contains(legalMoves(*pinned), "e5d6"));
}

TEST(EngineRules, PromotionsCountOncePerPiece) {
  struct Case {
    const char* fen;
    int profile;
    int moves;
  };
  // Five king moves from e1 (d1, d2, e2, f1, f2). The variant profile adds three compound
  // promotions to the four orthodox ones, while kStandard and an orthodox side keep four.
  const Case cases[] = {
      // 5 king moves + promotions on a8.
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1 V -", kVariant, 5 + 7},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1 V -", kStandard, 5 + 4},
      {"4k3/P7/8/8/8/8/8/4K3 w - - 0 1 -", kAutoDetect, 5 + 4},
  };
  for (const Case& c : cases) {
    auto pos = testing::positionFrom(c.fen, c.profile);
    ASSERT_TRUE(pos) << c.fen;
    EXPECT_EQ(countLegal(*pos), c.moves) << c.fen;
  }
}

TEST(EngineRules, SidesWithoutField7AreInferredFromTheirPieces) {
  // White fields an archbishop, so it is a variant side: no castling, no double steps.
  auto pos = testing::positionFrom("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBAKBNR w KQkq - 0 1");
  ASSERT_TRUE(pos);
  // Black keeps an orthodox army and stays orthodox; only White's archbishop on d1 makes White a
  // variant side.
  EXPECT_FALSE(pos->variantSide(kBlack));
  EXPECT_TRUE(pos->variantSide(kWhite));
  // Without field 8, no pawn of a variant side may step twice, so e2e4 is missing while e2e3
  // remains.
  EXPECT_FALSE(contains(legalMoves(*pos), "e2e4"));
  EXPECT_TRUE(contains(legalMoves(*pos), "e2e3"));
}

TEST(EngineRules, MalformedOrImpossiblePositionsAreRefused) {
  const char* bad[] = {
      "",
      "   ",
      "8/8/8/8/8/8/8/8 w - - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP w KQkq - 0 1",
      "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX w KQkq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KX - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e9 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - x 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 X",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 V a2b",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 V a2 extra",
      "4k3/8/8/8/8/8/8/4KK2 w - - 0 1",
      "8/8/8/8/8/8/8/4K3 w - - 0 1",
      "4k3/8/8/8/8/8/8/4K2r b - - 0 1",  // the side not to move stands in check
      "ZZZZkZZZ/ZZZZZZZZ/ZZZZZZZZ/ZZZZZZZZ/8/8/8/4K3 b - - 0 1",  // lists that could not fit
  };
  for (const char* fen : bad) EXPECT_FALSE(testing::positionFrom(fen)) << "'" << fen << "'";
  // A valid position is still refused when the profile is 3; the damaged-text test draws only
  // profiles 0 to 2.
  EXPECT_FALSE(testing::positionFrom("4k3/8/8/8/8/8/8/4K3 w - - 0 1", 3));
}

}  // namespace
}  // namespace zorvathan::engine

namespace zorvathan::engine {
namespace {

// Random damage to valid texts: whatever is accepted must be a position the generator can
// play through without losing its way.
TEST(EngineRules, DamagedFensAreRefusedOrPlayable) {
  const std::string seeds[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 -",
      "rnbckbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBAKBNR w - - 0 1 Vv a2b2c2d2e2f2g2h2a7b7c7d7e7f7g7h7",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1 -",
      "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 2 -",
  };
  // Characters from every field of the text, so the edits often give something close to valid
  // rather than noise.
  const std::string alphabet = "pnbrqkacz PNBRQKACZ12345678/wb-Vv e3d6KQkq09";
  // A fixed seed makes each run damage the same texts in the same way, so a failure can be
  // repeated.
  std::uint64_t state = 0x1234567;
  // Xorshift generator: each call mixes the 64-bit state with shifted copies of itself and returns
  // the new state.
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  int accepted = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string fen = seeds[next() % 4];
    // One to three edits per round, each a replacement, a deletion or an insertion at a random
    // place.
    const int edits = 1 + int(next() % 3);
    for (int e = 0; e < edits; ++e) {
      const std::size_t at = next() % fen.size();
      switch (next() % 3) {
        case 0: fen[at] = alphabet[next() % alphabet.size()]; break;
        case 1: fen.erase(at, 1); break;
        default: fen.insert(at, 1, alphabet[next() % alphabet.size()]); break;
      }
    }
    auto pos = testing::positionFrom(fen, int(next() % 3));
    if (!pos) continue;
    ++accepted;
    MoveList list;
    generateLegal(*pos, list);
    // ASSERT stops at the first accepted text whose count and list disagree and prints that text.
    ASSERT_EQ(countLegal(*pos), list.size) << fen;
    for (int i = 0; i < list.size; ++i) {
      // After doMove the side to move has switched, so ~sideToMove() below names the side that
      // just moved.
      pos->doMove(list.moves[i]);
      // The mover's own king is never left attacked.
      ASSERT_FALSE(
          pos->attacked(pos->kingSquare(~pos->sideToMove()), pos->sideToMove(), pos->pieces()))
          << fen << " " << pos->moveToText(list.moves[i]);
      pos->undoMove(list.moves[i]);
    }
  }
  // More than 100 of the 4000 rounds must be accepted, so the move checks above really run on
  // damaged positions.
  EXPECT_GT(accepted, 100);
}

}  // namespace
}  // namespace zorvathan::engine
