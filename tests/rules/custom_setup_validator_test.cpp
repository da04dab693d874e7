/*
 * Tests CustomSetupValidator on setups parsed from FEN placements, some of them then edited to
 * mimic malformed data from a peer. validateSingleSideSetup returns the first problem with one
 * side's hidden setup as a message, or nullopt. validateCombinedSetup returns every Issue found on
 * the joined board, in a fixed order. combineSideSetups merges the guest's Black army and the
 * host's White army into new piece objects. validatePeerSingleSideSetup adds placeholder refusal
 * and move-count clearing on top of the single-side checks.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "rules/chess_board.h"
#include "rules/custom_setup_validator.h"
#include "rules/extended_fen.h"
#include "rules_test_support.h"

namespace zorvathan {
namespace {

using Issue = PositionEditorValidationIssue;

using rules_testing::sq;

// Appends a fixed White-to-move tail with no castling and no en passant, then parses it. A
// placement that does not parse throws, so the test fails at once.
CustomGameSetup setupFrom(const std::string& placement) {
  std::optional<CustomGameSetup> setup = parseFenToCustomSetup(placement + " w - - 0 1");
  if (!setup) throw std::invalid_argument(placement);
  return *setup;
}

// Returns the piece on a named square by reference, so crafted cases can edit it in place. It
// throws if no piece stands there.
ChessPiece& pieceOn(CustomGameSetup& setup, const char* square) {
  for (const ChessPiecePtr& piece : setup.pieces) {
    if (piece->tile == sq(square)) return *piece;
  }
  throw std::invalid_argument(square);
}

// The new piece's id is the list size plus one, and its move count is 0.
void addPiece(CustomGameSetup& setup, ChessPieceType type, Player player, int tile) {
  setup.pieces.push_back(std::make_shared<ChessPiece>(
      ChessPiece{static_cast<int>(setup.pieces.size()) + 1, type, player, 0, tile}));
}

const std::string whiteArmy = "8/8/8/8/8/8/PPPPPPPP/RNBQKBNR";
const std::string blackArmy = "rnbqkbnr/pppppppp/8/8/8/8/8/8";
const std::string bothArmies = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR";

// Expected single-side messages, compared as exact strings.
const char* const ownPieces = "Hidden setup can only contain your own pieces.";
const char* const ownHalf = "Hidden setup pieces must stay on your side of the board.";
const char* const kingSquare = "The king must stay on its fixed starting square.";
const char* const oneKing = "Hidden setup must include exactly one king on the fixed square.";
const char* const ownSquare = "Hidden setup pieces must each stand on a square of their own.";
const char* const weight = "Hidden setup must total exactly 39 army weight.";
const char* const whiteRows =
    "White must fully fill each rank before placing pieces on the next rank.";
const char* const blackRows =
    "Black must fully fill each rank before placing pieces on the next rank.";

// One single-side case: a placement, the side checked, an optional edit applied after parsing, and
// the expected first message or nullopt.
struct SingleSideCase {
  std::string name;
  std::string placement;
  Player player;
  std::function<void(CustomGameSetup&)> craft;
  std::optional<std::string> expected;
};

void PrintTo(const SingleSideCase& c, std::ostream* os) {
  *os << c.name;
}

class SingleSide : public ::testing::TestWithParam<SingleSideCase> {};

// Only the first problem is returned, so each case's expectation also fixes the order in which the
// checks run.
TEST_P(SingleSide, FirstProblem) {
  const SingleSideCase& c = GetParam();
  CustomGameSetup setup = setupFrom(c.placement);
  if (c.craft) c.craft(setup);
  EXPECT_EQ(CustomSetupValidator::validateSingleSideSetup(setup, c.player), c.expected);
}

// The order is visible here: a pawn on rank 5 is reported as off-side even though the army also
// weighs 40, and a second king on a3 gives the king-square message rather than the one-king
// message. Tiles 64 and -1 are reported as off-side.
INSTANTIATE_TEST_SUITE_P(
    Cases, SingleSide,
    ::testing::Values(
        SingleSideCase{"OrthodoxWhite", whiteArmy, Player::player1, {}, std::nullopt},
        SingleSideCase{"OrthodoxBlack", blackArmy, Player::player2, {}, std::nullopt},
        SingleSideCase{"WhiteArmyCheckedForBlack", whiteArmy, Player::player2, {}, ownPieces},
        // Zorvathan for the queen, one knight and one pawn fewer: still 39, back rank short.
        SingleSideCase{"ZorvathanArmyWithGapBehindPawns",
                       "8/8/8/8/8/8/PPPPPPP1/RNBZKB1R",
                       Player::player1,
                       {},
                       whiteRows},
        SingleSideCase{"ZorvathanArmyFillingRankOneFirst",
                       "8/8/8/8/8/8/PPPPPP2/RNBZKBPR",
                       Player::player1,
                       {},
                       std::nullopt},
        SingleSideCase{"PieceOnRankFiveBeforeWrongWeight",
                       "8/8/8/4P3/8/8/PPPPPPPP/RNBQKBNR",
                       Player::player1,
                       {},
                       ownHalf},
        SingleSideCase{"NoKing", "8/8/8/8/8/8/PPPPPPPP/RNBQQBNR", Player::player1, {}, oneKing},
        SingleSideCase{"SecondKingOffItsSquare",
                       "8/8/8/8/8/K7/PPPPPPPP/RNBQKBNR",
                       Player::player1,
                       {},
                       kingSquare},
        SingleSideCase{
            "KingOffItsSquare", "8/8/8/8/8/8/PPPPPPPP/RNBQBKNR", Player::player1, {}, kingSquare},
        SingleSideCase{"WeightShort", "8/8/8/8/8/8/PPPPPPP1/RNBQKBNR", Player::player1, {}, weight},
        SingleSideCase{"BlackRowsOutOfOrder",
                       "rnbqkbn1/pppppppp/7r/8/8/8/8/8",
                       Player::player2,
                       {},
                       blackRows},
        // Crafted by a peer: nothing of this may reach a board.
        SingleSideCase{"TwoPiecesOnOneTile", whiteArmy, Player::player1,
                       [](CustomGameSetup& s) { pieceOn(s, "h2").tile = sq("a2"); }, ownSquare},
        SingleSideCase{"SecondKingOnTheKingSquare", whiteArmy, Player::player1,
                       [](CustomGameSetup& s) {
                         // A king added on e1 also shares a square with the first king, yet the
                         // one-king message wins, so kings are counted before squares are checked
                         // for sharing.
                         addPiece(s, ChessPieceType::king, Player::player1, sq("e1"));
                       },
                       oneKing},
        SingleSideCase{"WhiteTileBeyondTheBoard", whiteArmy, Player::player1,
                       [](CustomGameSetup& s) { pieceOn(s, "h2").tile = 64; }, ownHalf},
        SingleSideCase{"BlackTileBelowZero", blackArmy, Player::player2,
                       [](CustomGameSetup& s) { pieceOn(s, "h7").tile = -1; }, ownHalf},
        SingleSideCase{"BlackPieceInWhiteSetup", whiteArmy, Player::player1,
                       [](CustomGameSetup& s) { pieceOn(s, "h2").player = Player::player2; },
                       ownPieces}),
    [](const auto& info) { return info.param.name; });

// One combined case: a placement, an optional edit, and the full expected issue list in order.
struct CombinedCase {
  std::string name;
  std::string placement;
  std::function<void(CustomGameSetup&)> craft;
  std::vector<Issue> expected;
};

void PrintTo(const CombinedCase& c, std::ostream* os) {
  *os << c.name;
}

class Combined : public ::testing::TestWithParam<CombinedCase> {};

// Expects the whole list, so an added issue or a change of order fails the case.
TEST_P(Combined, AllProblemsInOrder) {
  const CombinedCase& c = GetParam();
  CustomGameSetup setup = setupFrom(c.placement);
  if (c.craft) c.craft(setup);
  EXPECT_EQ(CustomSetupValidator::validateCombinedSetup(setup), c.expected);
}

// No separate issue is reported for shared squares, out-of-range tiles or pieces in the wrong
// half; each shows up as a broken row fill for the side whose ranks lose or gain a piece. In the
// stalemate case both weight issues come before the no-legal-move issue.
INSTANTIATE_TEST_SUITE_P(
    Cases, Combined,
    ::testing::Values(
        CombinedCase{"Orthodox", bothArmies, {}, {}},
        CombinedCase{"BothSidesWeighForty",
                     "rnbqkbnr/pppppppp/p7/8/8/P7/PPPPPPPP/RNBQKBNR",
                     {},
                     {Issue::armyWeightMustEqualBudget, Issue::armyWeightMustEqualBudget}},
        CombinedCase{"BothRowFillsBroken",
                     "rnbqkbn1/pppppppp/7r/8/8/7R/PPPPPPPP/RNBQKBN1",
                     {},
                     {Issue::whiteRowsMustBeFilledInOrder, Issue::blackRowsMustBeFilledInOrder}},
        // The black Zorvathan on e8 looks down the open e-file at the white king.
        CombinedCase{"SideToMoveInCheck",
                     "rnbkzbnr/pppp4/8/8/8/8/PPPP4/RNBZKBNR",
                     {},
                     {Issue::sideToMoveStartsInCheck}},
        CombinedCase{"SideToMoveStalemated",
                     "kb4r1/8/8/8/8/8/8/7K",
                     {},
                     {Issue::armyWeightMustEqualBudget, Issue::armyWeightMustEqualBudget,
                      Issue::sideToMoveHasNoLegalMove}},
        // Crafted by a peer: each would corrupt the board if it passed.
        CombinedCase{"TwoPiecesOnOneTile",
                     bothArmies,
                     [](CustomGameSetup& s) { pieceOn(s, "h2").tile = sq("a2"); },
                     {Issue::whiteRowsMustBeFilledInOrder}},
        CombinedCase{"WhiteAndBlackOnOneTile",
                     bothArmies,
                     [](CustomGameSetup& s) { pieceOn(s, "h7").tile = sq("h2"); },
                     {Issue::whiteRowsMustBeFilledInOrder, Issue::blackRowsMustBeFilledInOrder}},
        CombinedCase{"WhiteTileBeyondTheBoard",
                     bothArmies,
                     [](CustomGameSetup& s) { pieceOn(s, "h2").tile = 64; },
                     {Issue::whiteRowsMustBeFilledInOrder}},
        CombinedCase{"BlackTileBelowZero",
                     bothArmies,
                     [](CustomGameSetup& s) { pieceOn(s, "h7").tile = -1; },
                     {Issue::blackRowsMustBeFilledInOrder}},
        CombinedCase{"BlackPieceInWhiteHalf",
                     bothArmies,
                     [](CustomGameSetup& s) { pieceOn(s, "h7").tile = sq("h3"); },
                     {Issue::blackRowsMustBeFilledInOrder}},
        CombinedCase{"WhitePieceInBlackHalf",
                     bothArmies,
                     [](CustomGameSetup& s) { pieceOn(s, "h2").tile = sq("h5"); },
                     // Black's rows count every piece: rank 5 is filled before rank 6.
                     {Issue::whiteRowsMustBeFilledInOrder, Issue::blackRowsMustBeFilledInOrder}},
        CombinedCase{"SecondWhiteKing",
                     bothArmies,
                     [](CustomGameSetup& s) {
                       addPiece(s, ChessPieceType::king, Player::player1, sq("a3"));
                     },
                     {Issue::eachSideMustHaveOneKing}},
        CombinedCase{"BlackWithoutKing",
                     bothArmies,
                     [](CustomGameSetup& s) { pieceOn(s, "e8").type = ChessPieceType::promotion; },
                     {Issue::eachSideMustHaveOneKing}}),
    [](const auto& info) { return info.param.name; });

TEST(CombineSideSetups, TwoOrthodoxArmiesMakeTheStandardGame) {
  // The host passes the guest's (Black's) setup first. Each source's pieces of the other side
  // are ignored.
  const CustomGameSetup guest = setupFrom(bothArmies);
  const CustomGameSetup host = setupFrom(bothArmies);
  // The guest's setup goes first, as the existing comment above notes.
  const CustomGameSetup combined = CustomSetupValidator::combineSideSetups(guest, host);

  ASSERT_EQ(combined.pieces.size(), 32u);
  for (std::size_t i = 0; i < combined.pieces.size(); ++i) {
    // Ids are renumbered 0 to 31 across the merged list, with White's 16 pieces first.
    EXPECT_EQ(combined.pieces[i]->id, static_cast<int>(i));
    EXPECT_EQ(combined.pieces[i]->player, i < 16 ? Player::player1 : Player::player2);
    // New objects: the sources stay untouched.
    EXPECT_NE(combined.pieces[i], host.pieces[0]);
  }
  EXPECT_EQ(combined.sideToMove, Player::player1);
  EXPECT_EQ(combined.rulesProfile, ZorvathanRulesProfile::standard);
  EXPECT_EQ(combined.whiteOrthodoxStart, true);
  EXPECT_EQ(combined.blackOrthodoxStart, true);
  EXPECT_TRUE(CustomSetupValidator::validateCombinedSetup(combined).empty());
  EXPECT_EQ(ChessBoard::fromSetup(combined).toFen(Player::player1),
            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 -");
}

// The host's White uses the amazon army, so the merged setup is variant with White not orthodox.
// The board's FEN then loses White's castling rights but keeps Black's.
TEST(CombineSideSetups, HiddenVariantArmyMakesAVariantGame) {
  const CustomGameSetup guest = setupFrom(blackArmy);
  const CustomGameSetup host = setupFrom("8/8/8/8/8/8/PPPPPP2/RNBZKBPR");
  ASSERT_EQ(CustomSetupValidator::validateSingleSideSetup(host, Player::player1), std::nullopt);
  ASSERT_EQ(CustomSetupValidator::validateSingleSideSetup(guest, Player::player2), std::nullopt);

  const CustomGameSetup combined = CustomSetupValidator::combineSideSetups(guest, host);
  // The host's 14 pieces (eight on rank 1, six pawns) plus Black's 16.
  EXPECT_EQ(combined.pieces.size(), 14u + 16u);
  EXPECT_EQ(combined.rulesProfile, ZorvathanRulesProfile::variant);
  EXPECT_EQ(combined.whiteOrthodoxStart, false);
  EXPECT_EQ(combined.blackOrthodoxStart, true);
  EXPECT_TRUE(CustomSetupValidator::validateCombinedSetup(combined).empty());
  EXPECT_EQ(ChessBoard::fromSetup(combined).toFen(Player::player1),
            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPP2/RNBZKBPR w kq - 0 1 V a2b2c2d2e2f2g1");
}

// buildStandardSetup holds pieces equal to the default board's, in the same order. It sets the
// given side to move, which is player1 by default, and leaves both orthodox flags unset.
TEST(BuildStandardSetup, IsTheOrthodoxStart) {
  const CustomGameSetup setup = buildStandardSetup(Player::player2);
  const ChessBoard start;
  ASSERT_EQ(setup.pieces.size(), 32u);
  for (std::size_t i = 0; i < 16; ++i) {
    EXPECT_EQ(*setup.pieces[i], *start.player1Pieces[i]);
    EXPECT_EQ(*setup.pieces[i + 16], *start.player2Pieces[i]);
  }
  EXPECT_EQ(setup.sideToMove, Player::player2);
  EXPECT_EQ(setup.rulesProfile, ZorvathanRulesProfile::standard);
  EXPECT_EQ(setup.whiteOrthodoxStart, std::nullopt);
  EXPECT_EQ(setup.blackOrthodoxStart, std::nullopt);
  EXPECT_EQ(ChessBoard::fromSetup(setup).toFen(setup.sideToMove),
            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1 -");
  EXPECT_EQ(buildStandardSetup().sideToMove, Player::player1);
}

// An army from the network: a placeholder piece is refused whatever else is right, and counts
// of moves the army never made are cleared before the side's rules are checked.
TEST(PeerSingleSideSetup, RefusesPlaceholdersAndClearsMoveCounts) {
  // Move counts are cleared in place on the caller's setup, so this army passes and every count
  // reads 0 afterwards.
  CustomGameSetup moved = setupFrom(whiteArmy);
  pieceOn(moved, "e1").moveCount = 3;
  pieceOn(moved, "a2").moveCount = 1;
  EXPECT_EQ(CustomSetupValidator::validatePeerSingleSideSetup(moved, Player::player1),
            std::nullopt);
  for (const ChessPiecePtr& piece : moved.pieces) EXPECT_EQ(piece->moveCount, 0);

  CustomGameSetup placeholder = setupFrom(whiteArmy);
  // A single placeholder piece is enough for refusal, even though the rest of the army is the
  // orthodox one.
  pieceOn(placeholder, "a2").type = ChessPieceType::promotion;
  EXPECT_EQ(CustomSetupValidator::validatePeerSingleSideSetup(placeholder, Player::player1),
            "Hidden setup holds a piece that cannot start a game.");
  // The side's own rules still apply.
  CustomGameSetup black = setupFrom(blackArmy);
  EXPECT_EQ(CustomSetupValidator::validatePeerSingleSideSetup(black, Player::player1),
            "Hidden setup can only contain your own pieces.");
}

}  // namespace
}  // namespace zorvathan
