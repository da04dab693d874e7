/*
 * Checks the extended FEN text in both directions. ChessBoard::toFen writes the six usual fields,
 * a side-profile field and a list of unmoved pawns. importPositionFen reads such text, or a shared
 * link that carries it, into a CustomGameSetup, and ChessBoard::fromSetup turns that into a board
 * again. The tests trace how piece move counts come from the castling field, the pawn list and the
 * material, and which FenImportIssue each bad text reports. They also cover how the plainer
 * parseFenToCustomSetup numbers pieces, and how the side-profile helpers recompute flags while
 * sharing the same piece objects.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "rules/chess_board.h"
#include "rules/extended_fen.h"
#include "rules_test_support.h"

namespace zorvathan {
namespace {

// White plays the variant ("V") with an archbishop where the queen stands. The castling field "kq"
// gives White no castling, and the last field names all eight White pawns as unmoved.
constexpr const char* archbishopArmy =
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBAKBNR w kq - 0 1 V a2b2c2d2e2f2g2h2";

using rules_testing::pieceOn;

// On a reported issue or a missing setup this records a test failure, then returns a default setup
// so the calling test can keep running.
CustomGameSetup imported(const std::string& text) {
  // The profile field reads "V" as White variant, "v" as Black variant, "Vv" as both and "-" as
  // neither, as the flag checks below show.
  FenImportResult result = importPositionFen(text);
  EXPECT_FALSE(result.issue.has_value()) << text;
  EXPECT_TRUE(result.setup.has_value()) << text;
  return result.setup.value_or(CustomGameSetup{});
}

TEST(ToFen, WritesEveryField) {
  ChessBoard board;
  // Tiles count from a8 = 0 along each rank to h1 = 63, so e2 is 6*8+4 = 52 and e4 is 4*8+4 = 36.
  board.push(Move{52, 36});
  // The orthodox double step leaves e3 as the en-passant square, and the profile field is "-"
  // because neither side plays the variant.
  EXPECT_EQ(board.toFen(Player::player2),
            "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1 -");
  // Ng8-f6, Ng1-f3, Nf6-g8, Rh1-g1, Ng8-f6 (6 = g8, 21 = f6, 62 = g1, 45 = f3, 63 = h1). After
  // 1.e4 Nf6 2.Nf3 Ng8 3.Rg1 Nf6 it is White's fourth move, hence the "4".
  for (const Move& move : {Move{6, 21}, Move{62, 45}, Move{21, 6}, Move{63, 62}, Move{6, 21}}) {
    board.push(move);
  }
  // The h1 rook has moved: no "K"; five plies without a pawn move or capture.
  EXPECT_EQ(board.toFen(Player::player1),
            "rnbqkb1r/pppppppp/5n2/8/4P3/5N2/PPPP1PPP/RNBQKBR1 w Qkq - 5 4 -");
}

TEST(ToFen, VariantSidesListTheirUnmovedPawns) {
  // Both sides play the variant. The pawn list marks White's e4 and Black's a7 as unmoved, and a2
  // counts as moved because it is not listed.
  const CustomGameSetup setup = imported("4k3/p7/8/8/4P3/8/P7/4K3 w - - 0 1 Vv e4a7");
  ChessBoard board = ChessBoard::fromSetup(setup);
  // The writer gives a7 (tile 8) before e4 (tile 36), not in the input's order.
  EXPECT_EQ(board.toFen(Player::player1), "4k3/p7/8/8/4P3/8/P7/4K3 w - - 0 1 Vv a7e4");
  board.push(Move{36, 20});  // the e4 pawn's free double step
  // The stepped pawn drops out of the list, and the skipped e5 becomes the en-passant square.
  EXPECT_EQ(board.toFen(Player::player2), "4k3/p7/4P3/8/8/8/P7/4K3 b - e5 0 1 Vv a7");
}

TEST(ToFen, PendingPromotionIsWrittenAsThePawn) {
  ChessBoard board = ChessBoard::fromSetup(imported("7k/P7/8/8/8/8/8/4K3 w - - 0 1"));
  // a7-a8 leaves a promotion placeholder until a piece is chosen. The writer shows it as the pawn
  // "P" on a8.
  board.push(Move{8, 0});
  EXPECT_EQ(board.toFen(Player::player2), "P6k/8/8/8/8/8/8/4K3 b - - 0 1 -");
}

TEST(ImportPositionFen, VariantArmyRoundTrip) {
  const CustomGameSetup setup = imported(archbishopArmy);
  // Tiles 48-55 are rank 2, and each pawn there is in the list, so each stays unmoved.
  for (int tile = 48; tile < 56; ++tile) EXPECT_EQ(pieceOn(setup, tile)->moveCount, 0) << tile;
  EXPECT_EQ(pieceOn(setup, 4)->moveCount, 0);  // Black king
  EXPECT_EQ(pieceOn(setup, 0)->moveCount, 0);  // Black rooks
  EXPECT_EQ(pieceOn(setup, 7)->moveCount, 0);
  // With no "K" or "Q" in the castling field, White's king counts as moved.
  EXPECT_EQ(pieceOn(setup, 60)->moveCount, 1);  // White may not castle
  EXPECT_EQ(setup.whiteOrthodoxStart, false);
  EXPECT_EQ(setup.blackOrthodoxStart, true);
  EXPECT_EQ(setup.rulesProfile, ZorvathanRulesProfile::variant);
  // Reading and writing gives back the same text, profile field and pawn list included.
  EXPECT_EQ(ChessBoard::fromSetup(setup).toFen(Player::player1), archbishopArmy);
}

// With only six fields, the importer infers profiles from material: the archbishop on d1 makes
// White a variant side, and Black keeps the orthodox army.
TEST(ImportPositionFen, SixFieldsInferTheVariantSideFromMaterial) {
  const CustomGameSetup setup =
      imported("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBAKBNR w KQkq - 0 1");
  EXPECT_EQ(setup.whiteOrthodoxStart, false);
  EXPECT_EQ(setup.blackOrthodoxStart, true);
  EXPECT_EQ(pieceOn(setup, 60)->moveCount, 0);
  EXPECT_EQ(pieceOn(setup, 56)->moveCount, 0);
  EXPECT_EQ(pieceOn(setup, 63)->moveCount, 0);
  // No pawn list was given, so every pawn of the variant side counts as moved, while Black's
  // orthodox pawns stay unmoved.
  for (int tile = 48; tile < 56; ++tile) EXPECT_EQ(pieceOn(setup, tile)->moveCount, 1) << tile;
  for (int tile = 8; tile < 16; ++tile) EXPECT_EQ(pieceOn(setup, tile)->moveCount, 0) << tile;
  ChessBoard board = ChessBoard::fromSetup(setup);
  EXPECT_FALSE(board.castlingAllowedForPlayer(Player::player1));
  EXPECT_TRUE(board.castlingAllowedForPlayer(Player::player2));
  // A moved variant pawn has no double step, so e2 (52) only reaches e3 (44).
  EXPECT_EQ(board.movesForPiece(*board.tiles[52]), std::vector<int>{44});
}

TEST(ImportPositionFen, PlacementAloneIsAnOrthodoxPositionWithWhiteToMove) {
  const CustomGameSetup setup = imported("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");
  EXPECT_EQ(setup.sideToMove, Player::player1);
  EXPECT_EQ(setup.rulesProfile, ZorvathanRulesProfile::standard);
  EXPECT_EQ(setup.whiteOrthodoxStart, true);
  EXPECT_EQ(setup.blackOrthodoxStart, true);
  // No castling field: kings and rooks count as moved.
  EXPECT_EQ(pieceOn(setup, 60)->moveCount, 1);
  EXPECT_EQ(pieceOn(setup, 63)->moveCount, 1);
}

// What a pasted FEN brings, as Play from Position tells it: the castling field, but not the en
// passant square, whose capture needs the move before it.
TEST(ImportPositionFen, CastlingRightsComeWithTheTextButNoEnPassantCapture) {
  // Each case pairs a castling field with whether both castles should be offered.
  const struct {
    const char* fen;
    bool castles;
  } rooks[] = {{"4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", true},
               {"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", false}};
  for (const auto& c : rooks) {
    SCOPED_TRACE(c.fen);
    ChessBoard board = ChessBoard::fromSetup(imported(c.fen));
    // The king castles by moving onto its rook.
    const std::vector<int> king = board.movesForPiece(*board.tiles[60]);
    // a1 is 56 and h1 is 63, so the count is 2 when both castles are offered and 0 when none are.
    EXPECT_EQ(std::ranges::count(king, 63) + std::ranges::count(king, 56), c.castles ? 2 : 0);
  }
  // The field names d6, but the e5 pawn (tile 28) only gets e6 (20) and never the capture onto d6
  // (19).
  ChessBoard board = ChessBoard::fromSetup(imported("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1"));
  EXPECT_EQ(board.movesForPiece(*board.tiles[28]), std::vector<int>{20});
}

TEST(ImportPositionFen, FieldsMayBeSeparatedByAnyRunOfBlanks) {
  // Leading blanks, a tab among spaces, a tab between fields and a trailing newline all appear,
  // and the optional profile field "-" is present.
  const std::string text = "  rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR \t w  KQkq -\t0 1 -\n";
  const CustomGameSetup setup = imported(text);
  EXPECT_EQ(setup.sideToMove, Player::player1);
  EXPECT_EQ(setup.pieces.size(), 32u);
  // The text should match a default-constructed board, that is, the orthodox start.
  EXPECT_EQ(ChessBoard::fromSetup(setup).toFen(Player::player1),
            ChessBoard().toFen(Player::player1));
}

// name labels the case in output and in the generated test name, text is fed to importPositionFen,
// and issue is the expected report.
struct IssueCase {
  std::string name;
  std::string text;
  FenImportIssue issue;
};

// GoogleTest calls PrintTo to show a parameter, so a failing case prints its name instead of the
// raw struct.
void PrintTo(const IssueCase& c, std::ostream* os) {
  *os << c.name;
}

class ImportIssues : public ::testing::TestWithParam<IssueCase> {};

TEST_P(ImportIssues, ReportsTheFirstProblem) {
  // Each case below holds one flaw, so the expected issue is the one that flaw causes.
  const FenImportResult result = importPositionFen(GetParam().text);
  EXPECT_FALSE(result.setup.has_value());
  EXPECT_EQ(result.issue, GetParam().issue);
}

using I = FenImportIssue;
INSTANTIATE_TEST_SUITE_P(
    Cases, ImportIssues,
    ::testing::Values(
        IssueCase{"empty", "", I::empty}, IssueCase{"blank", " \t\n ", I::empty},
        IssueCase{"no_kings", "8/8/8/8/8/8/8/8 w - - 0 1", I::kingCount},
        IssueCase{"two_white_kings", "4k3/8/8/8/8/8/8/3KK3 w - - 0 1", I::kingCount},
        IssueCase{"no_black_king", "8/8/8/8/8/8/8/4K3 w - - 0 1", I::kingCount},
        IssueCase{"digit_nine", "4k3/9/8/8/8/8/8/4K3 w - - 0 1", I::malformedPlacement},
        IssueCase{"digit_zero", "4k3/08/8/8/8/8/8/4K3 w - - 0 1", I::malformedPlacement},
        IssueCase{"nine_pawns", "4k3/ppppppppp/8/8/8/8/8/4K3 w - - 0 1", I::malformedPlacement},
        IssueCase{"short_rank", "4k3/7/8/8/8/8/8/4K3 w - - 0 1", I::malformedPlacement},
        IssueCase{"seven_ranks", "4k3/8/8/8/8/8/4K3 w - - 0 1", I::malformedPlacement},
        IssueCase{"nine_ranks", "4k3/8/8/8/8/8/8/8/4K3 w - - 0 1", I::malformedPlacement},
        IssueCase{"unknown_letter", "4k3/8/8/3x4/8/8/8/4K3 w - - 0 1", I::malformedPlacement},
        IssueCase{"side_x", "4k3/8/8/8/8/8/8/4K3 x - - 0 1", I::malformedSideToMove},
        IssueCase{"side_upper_w", "4k3/8/8/8/8/8/8/4K3 W - - 0 1", I::malformedSideToMove},
        IssueCase{"black_in_check_white_to_move", "4k3/4R3/8/8/8/8/8/4K3 w - - 0 1",
                  I::opponentInCheck},
        IssueCase{"bad_escape_read_as_text", "see #fen=4k3%2g8 here", I::malformedPlacement},
        IssueCase{"trailing_junk", "4k3/8/8/8/8/8/8/4K3 w - - 0 1 - - junk", I::malformedFields},
        IssueCase{"huge_halfmove_clock", "4k3/8/8/8/8/8/8/4K3 w - - 100000000000000000000000 1",
                  I::malformedFields},
        IssueCase{"negative_move_number", "4k3/8/8/8/8/8/8/4K3 w - - 0 -3", I::malformedFields},
        IssueCase{"move_number_zero", "4k3/8/8/8/8/8/8/4K3 w - - 0 0", I::malformedFields},
        IssueCase{"halfmove_not_a_number", "4k3/8/8/8/8/8/8/4K3 w - - x 1", I::malformedFields}),
    [](const auto& info) { return info.param.name; });

// What this system writes, with every field, still reads.
TEST(ImportPositionFen, AcceptsEveryFieldItsOwnWriterUses) {
  // A halfmove clock of 1000000, the optional profile field and pawn list, and a text of just
  // placement and side are all accepted.
  for (const std::string text : {"4k3/8/8/8/8/8/8/4K3 w - - 0 1",
                                 "4k3/8/8/8/8/8/8/4K3 b - - 99 250 -",
                                 "r3k3/pppp4/8/8/8/8/PPPP4/4K2R w Kq - 1000000 1 Vv a2b2a7",
                                 "4k3/8/8/8/8/8/8/4K3 w"}) {
    EXPECT_TRUE(importPositionFen(text).setup.has_value()) << text;
  }
}

// The value after "#fen=" is percent-decoded up to the next blank. "+" stays a plus, an empty
// value makes the search go on to a later "#fen=", and the result must be well-formed UTF-8.
TEST(SharedLinkFen, DecodesTheFragment) {
  EXPECT_EQ(sharedLinkFen("https://example.org/play#fen=4k3%2F8%2F8%2F8%2F8%2F8%2F8%2F4K3%20w"),
            "4k3/8/8/8/8/8/8/4K3 w");
  EXPECT_EQ(sharedLinkFen("look: x#fen=a+b%2Bc more"), "a+b+c");
  EXPECT_EQ(sharedLinkFen("#fen= #fen=second"), "second");
  EXPECT_EQ(sharedLinkFen("#fen=%C3%A9"), "\xC3\xA9");
  EXPECT_EQ(sharedLinkFen("no link here"), std::nullopt);
  EXPECT_EQ(sharedLinkFen("#fen="), std::nullopt);
  // A cut-off escape, non-hex digits, a lone 0xFF byte and an overlong encoding each yield
  // nullopt.
  EXPECT_EQ(sharedLinkFen("#fen=%4"), std::nullopt);
  EXPECT_EQ(sharedLinkFen("#fen=%zz"), std::nullopt);
  EXPECT_EQ(sharedLinkFen("#fen=%FF"), std::nullopt);     // not UTF-8
  EXPECT_EQ(sharedLinkFen("#fen=%C0%AF"), std::nullopt);  // overlong
}

TEST(ImportPositionFen, ReadsTheFenOfASharedLink) {
  // The whole link is decoded first; the "b" in the decoded text gives Black to move and the two
  // kings give two pieces.
  const FenImportResult result = importPositionFen(
      "https://example.org/#fen=4k3%2F8%2F8%2F8%2F8%2F8%2F8%2F4K3%20b%20-%20-%200%201");
  ASSERT_TRUE(result.setup.has_value());
  EXPECT_EQ(result.setup->sideToMove, Player::player2);
  EXPECT_EQ(result.setup->pieces.size(), 2u);
}

TEST(ParseFenToCustomSetup, NumbersPiecesInTextOrderAndReadsSideFlags) {
  // "Vv" sets both sides to variant, and the castling field "-" still leaves every piece unmoved
  // in this reader.
  const auto setup = parseFenToCustomSetup("r3k3/8/8/8/8/8/8/4K2R b - - 0 1 Vv -");
  ASSERT_TRUE(setup.has_value());
  ASSERT_EQ(setup->pieces.size(), 4u);
  // Pieces are numbered from 1 in the order the text names them: a8 rook 0, e8 king 4, e1 king 60,
  // h1 rook 63.
  const int tiles[] = {0, 4, 60, 63};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(setup->pieces[i]->id, i + 1);
    EXPECT_EQ(setup->pieces[i]->tile, tiles[i]);
    EXPECT_EQ(setup->pieces[i]->moveCount, 0);
  }
  EXPECT_EQ(setup->pieces[0]->player, Player::player2);
  EXPECT_EQ(setup->pieces[3]->player, Player::player1);
  EXPECT_EQ(setup->sideToMove, Player::player2);
  EXPECT_EQ(setup->rulesProfile, ZorvathanRulesProfile::variant);
  EXPECT_EQ(setup->whiteOrthodoxStart, false);
  EXPECT_EQ(setup->blackOrthodoxStart, false);
}

struct ParseCase {
  std::string text;
  Player side;
  ZorvathanRulesProfile profile;
  std::optional<bool> white;
  std::optional<bool> black;
};

TEST(ParseFenToCustomSetup, SideToMoveAndProfiles) {
  using P = ZorvathanRulesProfile;
  // With no profile field the flags stay unset and the profile is variant. A side letter other
  // than "w", such as "x", gives Black here rather than an error.
  const ParseCase cases[] = {
      {"4k3/8/8/8/8/8/8/4K3", Player::player1, P::variant, {}, {}},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", Player::player1, P::variant, {}, {}},
      {"4k3/8/8/8/8/8/8/4K3 x - - 0 1", Player::player2, P::variant, {}, {}},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1 -", Player::player1, P::standard, true, true},
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1 v e7", Player::player1, P::variant, true, false},
      {"4k3/8/8/8/8/8/8/4K3 b - - 0 1 V", Player::player2, P::variant, false, true},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    const auto setup = parseFenToCustomSetup(c.text);
    ASSERT_TRUE(setup.has_value());
    EXPECT_EQ(setup->sideToMove, c.side);
    EXPECT_EQ(setup->rulesProfile, c.profile);
    EXPECT_EQ(setup->whiteOrthodoxStart, c.white);
    EXPECT_EQ(setup->blackOrthodoxStart, c.black);
  }
}

TEST(ParseFenToCustomSetup, UnknownLettersArePawnsOnTheBoard) {
  // Unknown letters x and y and the symbol "*" become pawns; here x is Black's, and "*" lands on
  // h1 (63) as White's.
  const auto setup = parseFenToCustomSetup("x6y/8/8/8/8/8/8/7*");
  ASSERT_TRUE(setup.has_value());
  ASSERT_EQ(setup->pieces.size(), 3u);
  EXPECT_EQ(setup->pieces[0]->type, ChessPieceType::pawn);
  EXPECT_EQ(setup->pieces[0]->player, Player::player2);
  EXPECT_EQ(setup->pieces[2]->player, Player::player1);
  EXPECT_EQ(setup->pieces[2]->tile, 63);
}

// Text from outside must never put a piece off the board or two pieces on one tile.
TEST(ParseFenToCustomSetup, RefusesPlacementsThatDoNotFitTheBoard) {
  // Each text puts a piece past the eighth file or the eighth rank: nine pawns, "8p", "44p", "9",
  // an overfull first rank, a ninth rank, or a trailing slash that opens one. The tab after the
  // placement is refused by this reader although the importer accepts tabs.
  const std::string refused[] = {
      "ppppppppp",
      "8p",
      "44p",
      "9",
      "7pp/8/8/8/8/8/8/8",
      "8/8/8/8/8/8/8/8/p",
      "8/8/8/8/8/8/8/8/",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\tw KQkq - 0 1",
  };
  for (const std::string& text : refused) {
    SCOPED_TRACE(text);
    EXPECT_EQ(parseFenToCustomSetup(text), std::nullopt);
  }
  // Short ranks and a "0" still fit.
  const auto partial = parseFenToCustomSetup("k/0/8/8/8/8/8/K");
  ASSERT_TRUE(partial.has_value());
  ASSERT_EQ(partial->pieces.size(), 2u);
  // K is read on a1, 7*8+0 = 56, even though the ranks above were short.
  EXPECT_EQ(partial->pieces[1]->tile, 56);
}

TEST(SideProfiles, ShareThePiecesAndSetTheFlags) {
  // An archbishop on a1 makes White a variant side by material.
  const CustomGameSetup setup = imported("4k3/8/8/8/8/8/8/A3K3 w - - 0 1");
  const CustomGameSetup material = withMaterialInferredSideProfiles(setup);
  // The vectors hold shared pointers, so equality here means the very same piece objects.
  EXPECT_EQ(material.pieces, setup.pieces);  // the same objects
  EXPECT_EQ(material.whiteOrthodoxStart, false);
  EXPECT_EQ(material.blackOrthodoxStart, true);
  EXPECT_EQ(material.rulesProfile, ZorvathanRulesProfile::variant);

  // The plain reader leaves every piece unmoved.
  const CustomGameSetup start =
      *parseFenToCustomSetup("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  // Formation profiles look at whether each side's pieces stand unmoved on their start squares,
  // not at the material.
  const CustomGameSetup formation = withFormationSideProfiles(start);
  EXPECT_EQ(formation.whiteOrthodoxStart, true);
  EXPECT_EQ(formation.blackOrthodoxStart, true);
  EXPECT_EQ(formation.rulesProfile, ZorvathanRulesProfile::standard);
  // This changes the a1 rook through the shared pointer, so White no longer counts as unmoved in
  // its start formation; formation, computed earlier, keeps its flags.
  pieceOn(start, 56)->moveCount = 1;
  const CustomGameSetup moved = withFormationSideProfiles(start);
  EXPECT_EQ(moved.whiteOrthodoxStart, false);
  EXPECT_EQ(moved.blackOrthodoxStart, true);
  EXPECT_EQ(moved.rulesProfile, ZorvathanRulesProfile::variant);
}

TEST(SideProfiles, EtudeRulesKeepCastlingForOrthodoxSidesAndFreeStepsForVariantOnes) {
  // Kings and rooks on their squares, pawns off their home rows, everything marked moved.
  const CustomGameSetup setup = imported("r3k2r/8/p7/8/8/4P3/8/R3K2R w - - 0 1");
  // Black is made a variant side and White an orthodox one.
  const CustomGameSetup etude = withEtudeRules(setup, /*player2PlaysVariant=*/true,
                                               /*player1PlaysVariant=*/false);
  EXPECT_EQ(etude.pieces, setup.pieces);
  EXPECT_EQ(etude.whiteOrthodoxStart, true);
  EXPECT_EQ(etude.blackOrthodoxStart, false);
  EXPECT_EQ(etude.rulesProfile, ZorvathanRulesProfile::variant);
  EXPECT_EQ(pieceOn(etude, 60)->moveCount, 0);
  EXPECT_EQ(pieceOn(etude, 56)->moveCount, 0);
  EXPECT_EQ(pieceOn(etude, 63)->moveCount, 0);
  // Black's king and rook stay moved because a variant side cannot castle.
  EXPECT_EQ(pieceOn(etude, 4)->moveCount, 1);
  EXPECT_EQ(pieceOn(etude, 0)->moveCount, 1);
  EXPECT_EQ(pieceOn(etude, 16)->moveCount, 0);  // Black's a6 pawn keeps its free double step
  EXPECT_EQ(pieceOn(etude, 44)->moveCount, 1);  // White's e3 pawn is off its home row

  ChessBoard board = ChessBoard::fromSetup(etude);
  // The variant side's unmoved a6 pawn appears in the list after "v".
  EXPECT_EQ(board.toFen(Player::player1), "r3k2r/8/p7/8/8/4P3/8/R3K2R w KQ - 0 1 v a6");

  const CustomGameSetup bothVariant = withEtudeRules(setup, true, true);
  // With both sides on variant rules, White's king keeps its moved mark and the e3 pawn becomes
  // unmoved.
  EXPECT_EQ(pieceOn(bothVariant, 60)->moveCount, 1);
  EXPECT_EQ(pieceOn(bothVariant, 44)->moveCount, 0);
}

TEST(RoundTrip, WriteReadWriteKeepsTheText) {
  // The texts cover the orthodox start, a busy middlegame, one variant side, two variant sides
  // with compound pieces, and an empty pawn list.
  const std::string texts[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 -",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b Kq - 0 1 -",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBAKBNR w kq - 0 1 V a2b2c2d2e2f2g2h2",
      "zcak4/pppp4/8/8/3P4/8/4PPPP/3K1ZCA b - - 0 1 Vv a7b7c7d7e2f2g2h2",
      "4k3/8/8/8/8/8/8/4K3 w - - 0 1 Vv -",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const CustomGameSetup setup = imported(text);
    EXPECT_EQ(ChessBoard::fromSetup(setup).toFen(setup.sideToMove), text);
  }
}

}  // namespace
}  // namespace zorvathan
