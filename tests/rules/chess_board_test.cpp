/*
 * Tests ChessBoard construction and loading, plus free helpers for piece types, asset paths, tile
 * geometry, players and Move hashing. The default board is the orthodox start. fromSetup and
 * loadCustomSetup build a board from a CustomGameSetup: they copy its pieces, resolve the rules
 * profile and each side's orthodox-start flag, and decide whether castling is enabled.
 * isOrthodoxArmyInSetup checks one side's exact unmoved formation.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <optional>
#include <string>

#include "rules/chess_board.h"
#include "rules/move.h"
#include "rules_test_support.h"

namespace zorvathan {
namespace {

// Builds a setup holding copies of the default board's 32 pieces, so a test can alter the setup
// without touching any board.
CustomGameSetup orthodoxSetup(ZorvathanRulesProfile profile) {
  const ChessBoard board;
  CustomGameSetup setup;
  setup.rulesProfile = profile;
  for (const auto* list : {&board.player1Pieces, &board.player2Pieces}) {
    for (const ChessPiecePtr& piece : *list)
      setup.pieces.push_back(std::make_shared<ChessPiece>(*piece));
  }
  return setup;
}

using rules_testing::pieceOn;

TEST(OrthodoxStart, LaysBothArmiesWithTheirIds) {
  const ChessBoard board;
  EXPECT_EQ(board.toFen(Player::player1),
            "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 -");
  // Back piece then pawn, column by column; Black's ids follow White's.
  EXPECT_EQ(board.tiles[56]->id, 0);
  EXPECT_EQ(board.tiles[48]->id, 1);
  EXPECT_EQ(board.tiles[57]->id, 2);
  EXPECT_EQ(board.tiles[63]->id, 14);
  EXPECT_EQ(board.tiles[55]->id, 15);
  EXPECT_EQ(board.tiles[0]->id, 16);
  EXPECT_EQ(board.tiles[8]->id, 17);
  EXPECT_EQ(board.tiles[7]->id, 30);
  EXPECT_EQ(board.tiles[15]->id, 31);
  EXPECT_EQ(board.player1Pieces.front(), board.tiles[56]);
  EXPECT_EQ(board.player1Pieces[1], board.tiles[48]);
  // Type lists keep the order in which pieces were added, so the a1 rook comes before the h1 rook.
  ASSERT_EQ(board.player1Rooks.size(), 2u);
  EXPECT_EQ(board.player1Rooks[0]->tile, 56);
  EXPECT_EQ(board.player1Rooks[1]->tile, 63);
  ASSERT_EQ(board.player2Queens.size(), 1u);
  EXPECT_EQ(board.player2Queens[0], board.tiles[3]);
  EXPECT_EQ(board.player1King, board.tiles[60]);
  EXPECT_EQ(board.player2King, board.tiles[4]);
  EXPECT_EQ(board.rulesProfile, ZorvathanRulesProfile::standard);
  EXPECT_TRUE(board.castlingAllowedForPlayer(Player::player1));
  EXPECT_TRUE(board.castlingAllowedForPlayer(Player::player2));
}

// Inputs and expected results of loading a setup: the requested profile, optional per-side
// orthodox flags, whether one black pawn counts as moved, and the resolved profile, flags and
// castling switch.
struct LoadCase {
  std::string name;
  ZorvathanRulesProfile profile;
  std::optional<bool> white;
  std::optional<bool> black;
  bool moveBlackPawn;  // one Black pawn counts as moved
  ZorvathanRulesProfile expectedProfile;
  bool expectedWhite;
  bool expectedBlack;
  bool expectedCastlingEnabled;
};

void PrintTo(const LoadCase& c, std::ostream* os) {
  *os << c.name;
}

class LoadCustomSetup : public ::testing::TestWithParam<LoadCase> {};

TEST_P(LoadCustomSetup, ResolvesSidesProfileAndCastling) {
  const LoadCase& c = GetParam();
  CustomGameSetup setup = orthodoxSetup(c.profile);
  setup.whiteOrthodoxStart = c.white;
  setup.blackOrthodoxStart = c.black;
  // Tile 12 is e7. A nonzero move count there breaks Black's unmoved orthodox formation.
  if (c.moveBlackPawn) pieceOn(setup, 12)->moveCount = 1;

  const ChessBoard board = ChessBoard::fromSetup(setup);
  EXPECT_EQ(board.rulesProfile, c.expectedProfile);
  EXPECT_EQ(board.player1OrthodoxStart, c.expectedWhite);
  EXPECT_EQ(board.player2OrthodoxStart, c.expectedBlack);
  EXPECT_EQ(board.castlingEnabled, c.expectedCastlingEnabled);
  // Castling is allowed for a side only when castling is enabled and that side counts as orthodox.
  EXPECT_EQ(board.castlingAllowedForPlayer(Player::player1),
            c.expectedCastlingEnabled && c.expectedWhite);
  EXPECT_EQ(board.castlingAllowedForPlayer(Player::player2),
            c.expectedCastlingEnabled && c.expectedBlack);
}

using P = ZorvathanRulesProfile;
// With unset flags, a variant setup whose two armies are both orthodox becomes standard, and one
// moved black pawn keeps it variant and marks Black non-orthodox. Explicit flags override the
// formation. The standard profile treats both sides as orthodox even after a pawn move, and
// autoDetect is kept as given. In these cases castling is disabled only when neither side is
// orthodox.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadCustomSetup,
    ::testing::Values(
        LoadCase{
            "variant_but_both_orthodox", P::variant, {}, {}, false, P::standard, true, true, true},
        LoadCase{"one_pawn_moved", P::variant, {}, {}, true, P::variant, true, false, true},
        LoadCase{"flags_false", P::variant, false, false, false, P::variant, false, false, false},
        LoadCase{"standard_profile_trusts_sides",
                 P::standard,
                 {},
                 {},
                 true,
                 P::standard,
                 true,
                 true,
                 true},
        LoadCase{"auto_detect_kept", P::autoDetect, true, false, false, P::autoDetect, true, false,
                 true},
        LoadCase{"flags_win_over_formation",
                 P::standard,
                 false,
                 {},
                 false,
                 P::standard,
                 false,
                 true,
                 true}),
    [](const auto& info) { return info.param.name; });

// fromSetup places copies, so moving the board's e2 pawn leaves the setup's pawn at move count 0.
// loadCustomSetup can then reset the board to the same start, clearing the move stack, the ply
// count and the en passant target.
TEST(LoadCustomSetupTest, PlacesCopiesSoTheSetupCanBeLoadedAgain) {
  const CustomGameSetup setup = orthodoxSetup(ZorvathanRulesProfile::standard);
  ChessBoard board = ChessBoard::fromSetup(setup);
  EXPECT_NE(board.tiles[52], pieceOn(setup, 52));
  board.push(Move{52, 36});
  EXPECT_EQ(pieceOn(setup, 52)->moveCount, 0);

  board.loadCustomSetup(setup);
  EXPECT_TRUE(board.moveStack.empty());
  EXPECT_EQ(board.plyCount, 0);
  EXPECT_EQ(board.enPassantPawn, nullptr);
  EXPECT_EQ(board.toFen(Player::player1), ChessBoard().toFen(Player::player1));
}

// With two white kings, the later one in the list becomes player1King. With no black king,
// player2King is null and kingInCheck for Black returns false.
TEST(LoadCustomSetupTest, LastKingOfASideIsItsKing) {
  CustomGameSetup setup;
  setup.pieces = {
      std::make_shared<ChessPiece>(ChessPiece{1, ChessPieceType::king, Player::player1, 0, 60}),
      std::make_shared<ChessPiece>(ChessPiece{2, ChessPieceType::king, Player::player1, 0, 50})};
  const ChessBoard board = ChessBoard::fromSetup(setup);
  EXPECT_EQ(board.player1King->id, 2);
  EXPECT_EQ(board.player2King, nullptr);
  EXPECT_FALSE(board.kingInCheck(Player::player2));
}

// Each alteration below breaks the formation on its own: a changed type, a moved tile, a nonzero
// move count, and a missing piece.
TEST(IsOrthodoxArmyInSetup, NeedsTheExactUnmovedFormation) {
  CustomGameSetup setup = orthodoxSetup(ZorvathanRulesProfile::variant);
  EXPECT_TRUE(ChessBoard::isOrthodoxArmyInSetup(setup, Player::player1));
  EXPECT_TRUE(ChessBoard::isOrthodoxArmyInSetup(setup, Player::player2));

  pieceOn(setup, 59)->type = ChessPieceType::archbishop;  // d1
  EXPECT_FALSE(ChessBoard::isOrthodoxArmyInSetup(setup, Player::player1));
  pieceOn(setup, 59)->type = ChessPieceType::queen;
  pieceOn(setup, 52)->tile = 44;  // e2 pawn on e3
  EXPECT_FALSE(ChessBoard::isOrthodoxArmyInSetup(setup, Player::player1));
  pieceOn(setup, 44)->tile = 52;
  pieceOn(setup, 0)->moveCount = 1;
  EXPECT_FALSE(ChessBoard::isOrthodoxArmyInSetup(setup, Player::player2));
  std::erase(setup.pieces, pieceOn(setup, 0));
  EXPECT_FALSE(ChessBoard::isOrthodoxArmyInSetup(setup, Player::player2));  // 15 pieces
}

struct PieceTypeRow {
  ChessPieceType type;
  int weight;
  std::string name;
  char fenLetter;  // 0: none
};

TEST(PieceTypes, LettersWeightsAndNames) {
  const PieceTypeRow rows[] = {
      {ChessPieceType::pawn, 1, "pawn", 'p'},
      {ChessPieceType::rook, 5, "rook", 'r'},
      {ChessPieceType::knight, 3, "knight", 'n'},
      {ChessPieceType::bishop, 3, "bishop", 'b'},
      {ChessPieceType::king, 0, "king", 'k'},
      {ChessPieceType::queen, 9, "queen", 'q'},
      {ChessPieceType::archbishop, 6, "archbishop", 'a'},
      {ChessPieceType::chancellor, 8, "chancellor", 'c'},
      {ChessPieceType::amazon, 13, "amazon", 'z'},
      {ChessPieceType::promotion, 0, "promotion", 0},
  };
  // Sum of the orthodox army: 8×1 + 2×3 + 2×3 + 2×5 + 9 + 0 = 39, the same total the hidden setup
  // weight rule asks for.
  int orthodoxArmy = 0;
  for (const PieceTypeRow& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(pieceTypeArmyWeight(row.type), row.weight);
    EXPECT_EQ(pieceTypeToString(row.type), row.name);
    // Rows with letter 0 have no FEN letter; every other letter must parse in both lower and upper
    // case.
    if (row.fenLetter != 0) {
      EXPECT_EQ(fenCharToPieceType(row.fenLetter), row.type);
      EXPECT_EQ(fenCharToPieceType(static_cast<char>(std::toupper(row.fenLetter))), row.type);
    }
  }
  for (const auto& [type, count] : {std::pair{ChessPieceType::pawn, 8},
                                    {ChessPieceType::knight, 2},
                                    {ChessPieceType::bishop, 2},
                                    {ChessPieceType::rook, 2},
                                    {ChessPieceType::queen, 1},
                                    {ChessPieceType::king, 1}}) {
    orthodoxArmy += count * pieceTypeArmyWeight(type);
  }
  EXPECT_EQ(orthodoxArmy, 39);
  EXPECT_EQ(fenCharToPieceType('x'), std::nullopt);
  EXPECT_EQ(fenCharToPieceType('1'), std::nullopt);
  // The promotion parser returns the placeholder type for letters that are not promotion choices,
  // here king and pawn.
  EXPECT_EQ(promotionFenCharToPieceType('Z'), ChessPieceType::amazon);
  EXPECT_EQ(promotionFenCharToPieceType('n'), ChessPieceType::knight);
  EXPECT_EQ(promotionFenCharToPieceType('k'), ChessPieceType::promotion);
  EXPECT_EQ(promotionFenCharToPieceType('p'), ChessPieceType::promotion);
}

// Theme names become lowercase with underscores, and the placeholder promotion type uses the pawn
// image.
TEST(PieceAssets, ThemeNamesAndPaths) {
  EXPECT_EQ(formatPieceTheme("Classic Gradient"), "classic_gradient");
  EXPECT_EQ(
      pieceSvgAssetPath("Classic", ChessPiece{0, ChessPieceType::amazon, Player::player1, 0, 0}),
      "assets/images/pieces/classic/amazon_white.svg");
  EXPECT_EQ(pieceSvgAssetPath("Classic Gradient",
                              ChessPiece{0, ChessPieceType::promotion, Player::player2, 0, 0}),
            "assets/images/pieces/classic_gradient/pawn_black.svg");
  EXPECT_EQ(pieceTypeToSvgAssetName(ChessPieceType::promotion), "pawn");
}

// Tiles are row-major from a8, so tile 60 is row 7, column 4 (e1). Tile 13 is row 1, column 5, so
// with a tile size of 10.5 the x is 5×10.5 = 52.5 and the y is 1×10.5 = 10.5.
TEST(Tiles, RowsColumnsNamesAndPixels) {
  EXPECT_EQ(tileToRow(60), 7);
  EXPECT_EQ(tileToCol(60), 4);
  EXPECT_EQ(squareName(36), "e4");
  EXPECT_EQ(squareName(0), "a8");
  EXPECT_EQ(squareName(63), "h1");
  EXPECT_DOUBLE_EQ(getXFromTile(13, 10.5), 52.5);
  EXPECT_DOUBLE_EQ(getYFromTile(13, 10.5), 10.5);
}

TEST(Players, OppositePlayer) {
  EXPECT_EQ(oppositePlayer(Player::player1), Player::player2);
  EXPECT_EQ(oppositePlayer(Player::player2), Player::player1);
  // random also maps to player1.
  EXPECT_EQ(oppositePlayer(Player::random), Player::player1);
}

// Moves compare and hash by their from and to tiles only, so a queen promotion equals the
// placeholder move and hashes alike, while a different target does not.
TEST(MoveValue, EqualityAndHashIgnoreThePromotionType) {
  const Move queen{12, 28, ChessPieceType::queen};
  const Move placeholder{12, 28, ChessPieceType::promotion};
  EXPECT_EQ(queen, placeholder);
  EXPECT_EQ(std::hash<Move>{}(queen), 796u);
  EXPECT_EQ(std::hash<Move>{}(placeholder), 796u);
  EXPECT_NE(queen, (Move{12, 20, ChessPieceType::queen}));
}

}  // namespace
}  // namespace zorvathan
