/*
 * Exercises PositionEditorModel in its two modes: formation setup, where each side fills its own
 * half from the back rank forward to an army weight of 39, and free placement, which starts from
 * the two kings and allows any square under the same cap. Taps go through selectPalette then
 * placeAt; each tap emits changed once, and a refusal sets invalidPlacementIndex for a timed
 * flash. Tests also cover moves, side resets and clears, stage changes, the setups buildSetup
 * produces, applying setups back and the issues reported before a game may start. Tiles count from
 * a8 as 0 to h1 as 63.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "core/editor/position_editor_model.h"
#include "rules/chess_board.h"
#include "rules/custom_setup_validator.h"
#include "support/test_support.h"

namespace zorvathan {
namespace {

using Issue = PositionEditorValidationIssue;

EditorPaletteItem white(ChessPieceType type) {
  return {type, Player::player1};
}
EditorPaletteItem black(ChessPieceType type) {
  return {type, Player::player2};
}

// "R@56" for a white rook on a1, "r@0" for a black one on a8.
std::string describe(const ChessPiecePtr& piece) {
  if (!piece) return ".";
  // Letters follow the ChessPieceType order, so the type indexes the string directly; White's
  // letter is upper-cased.
  static const char* letters = "prnbkqacz";
  char letter = letters[static_cast<int>(piece->type)];
  if (piece->player == Player::player1) letter = char(std::toupper(letter));
  return std::string(1, letter) + "@" + std::to_string(piece->tile);
}

// Pieces come out in tile order, a8 first, which is the order the expected vectors use.
std::vector<std::string> occupied(const PositionEditorModel& model) {
  std::vector<std::string> pieces;
  for (const ChessPiecePtr& piece : model.squares()) {
    if (piece) pieces.push_back(describe(piece));
  }
  return pieces;
}

void place(PositionEditorModel& model, const EditorPaletteItem& item, int tile) {
  model.selectPalette(item);
  model.placeAt(tile);
}

TEST(PositionEditorModelTest, NewModelsStartFromTheOrthodoxArmiesOrFromTheKingsAlone) {
  PositionEditorModel formation;
  EXPECT_EQ(occupied(formation).size(), 32u);
  // The 32 orthodox pieces take ids from 1000 on a1 (tile 56) up to 1031 on tile 15.
  EXPECT_EQ(formation.squares()[56]->id, 1000);
  EXPECT_EQ(formation.squares()[15]->id, 1031);
  EXPECT_EQ(formation.whiteArmyWeightUsed(), 39);
  EXPECT_EQ(formation.blackArmyWeightUsed(), 39);
  EXPECT_EQ(formation.sideToMove(), Player::player1);
  EXPECT_TRUE(formation.selectedPaletteItem().isErase());

  PositionEditorModel free(true);
  // Free placement begins with the two kings only; White's king gets 1000 and Black's 1001.
  EXPECT_EQ(occupied(free), (std::vector<std::string>{"k@4", "K@60"}));
  EXPECT_EQ(free.squares()[60]->id, 1000);
  EXPECT_EQ(free.squares()[4]->id, 1001);

  // With random passed for both sides, the palette side and the engine's side are expected to come
  // out as White and Black.
  PositionEditorModel randomSides(false, Player::random, Player::random);
  EXPECT_EQ(randomSides.palettePlayer(), Player::player1);
  EXPECT_EQ(randomSides.aiPlayer(), Player::player2);
}

// One tap in a prepared position: is it taken, which square flashes, is an id used.
struct PlacementCase {
  const char* name;
  bool freePlacement;
  std::function<void(PositionEditorModel&)> prepare;
  EditorPaletteItem item;
  int tile;
  bool accepted;
};

// The orthodox army of `side` with one pawn moved from `from` to `to`.
CustomGameSetup movedPawn(Player side, int from, int to) {
  CustomGameSetup setup = buildStandardSetup();
  std::erase_if(setup.pieces, [side](const ChessPiecePtr& piece) { return piece->player != side; });
  for (ChessPiecePtr& piece : setup.pieces) {
    if (piece->tile == from)
      piece = std::make_shared<ChessPiece>(ChessPiece{0, piece->type, side, 0, to});
  }
  return setup;
}

// Erasing spends no id, so tests use this to trim an army before the tap under test.
void eraseTiles(PositionEditorModel& model, std::initializer_list<int> tiles) {
  model.selectPalette(EditorPaletteItem::erase());
  for (int tile : tiles) model.placeAt(tile);
}

TEST(PositionEditorModelTest, PlacementRulesOfBothModes) {
  const auto nothing = [](PositionEditorModel&) {};
  const std::vector<PlacementCase> cases = {
      // Formation setup.
      {"the white king's square refuses even the eraser", false, nothing, {}, 60, false},
      {"the black king's square refuses a piece", false, nothing, white(ChessPieceType::pawn), 4,
       false},
      {"38 + rook - knight is 40: refused", false, [](auto& m) { eraseTiles(m, {48}); },
       white(ChessPieceType::rook), 57, false},
      {"37 + rook - knight is 39: taken", false,
       [](auto& m) {
         // Erasing a2 and b2 brings White from 39 to 37, so swapping the b1 knight for a rook adds
         // 2 and lands exactly on 39.
         eraseTiles(m, {48, 49});
       },
       white(ChessPieceType::rook), 57, true},
      {"the same piece again uses no id", false, nothing, white(ChessPieceType::rook), 56, false},
      {"not the other half", false, nothing, white(ChessPieceType::pawn), 20, false},
      {"row 5 waits for a full row 6", false, [](auto& m) { eraseTiles(m, {48}); },
       white(ChessPieceType::pawn), 40, false},
      {"row 5 after a full row 6", false,
       [](auto& m) { place(m, white(ChessPieceType::bishop), 59); }, white(ChessPieceType::pawn),
       40, true},
      {"the back rank whatever the rows before it", false,
       [](auto& m) { m.clearActiveSidePieces(); }, white(ChessPieceType::bishop), 57, true},
      {"the eraser outside the area", false, nothing, {}, 8, false},
      {"the eraser on an own piece", false, nothing, {}, 52, true},
      {"the eraser on an empty own square", false, nothing, {}, 40, false},
      {"black rows fill from rank 8", false,
       [](auto& m) {
         // Black's row 7 now misses b7 (tile 9), so a knight on b6 (tile 17) is refused while that
         // gap remains.
         m.continueToBlackSetup();
         eraseTiles(m, {9});
       },
       black(ChessPieceType::knight), 17, false},
      // Free placement.
      {"free: a king is never erased", true, nothing, {}, 60, false},
      {"free: a king is never replaced", true, nothing, white(ChessPieceType::rook), 4, false},
      {"free: the eraser on an empty square", true, nothing, {}, 35, false},
      {"free: anywhere, the other half too", true, nothing, white(ChessPieceType::pawn), 9, true},
      {"free: a piece of the other side is replaced", true,
       [](auto& m) { place(m, black(ChessPieceType::rook), 35); }, white(ChessPieceType::queen), 35,
       true},
      {"free: 39 is the cap", true,
       [](auto& m) {
         // After three amazons on a3, b3 and c3, a pawn on a2 would take White past the 39 cap.
         for (int tile : {40, 41, 42}) place(m, white(ChessPieceType::amazon), tile);
       },
       white(ChessPieceType::pawn), 48, false},
  };
  // Each case starts from a fresh model, and the counter is connected only after prepare, so its
  // own taps are not counted.
  for (const PlacementCase& c : cases) {
    SCOPED_TRACE(c.name);
    PositionEditorModel model(c.freePlacement);
    c.prepare(model);
    model.selectPalette(c.item);
    const std::vector<std::string> before = occupied(model);
    const ChessPiecePtr previous = model.squares()[std::size_t(c.tile)];
    const int nextId = model.nextPieceId();
    int notified = 0;
    QObject::connect(&model, &PositionEditorModel::changed, [&notified] { ++notified; });
    model.placeAt(c.tile);
    // A tap emits changed once whether it is taken or refused, since a refusal still sets the
    // flashed square.
    EXPECT_EQ(notified, 1);
    if (c.accepted) {
      EXPECT_FALSE(model.invalidPlacementIndex().has_value());
      const ChessPiecePtr& now = model.squares()[std::size_t(c.tile)];
      // An erase frees the square and spends no id; a placement takes nextPieceId for the new
      // piece and advances the counter by one.
      if (c.item.isErase()) {
        EXPECT_EQ(now, nullptr);
        EXPECT_EQ(model.nextPieceId(), nextId);
      } else {
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->type, *c.item.type);
        EXPECT_EQ(now->player, *c.item.player);
        EXPECT_EQ(now->id, nextId);
        EXPECT_EQ(now->tile, c.tile);
        EXPECT_EQ(model.nextPieceId(), nextId + 1);
      }
    } else {
      // A refusal flashes the tapped square and leaves the board, the piece object there and the
      // id counter as they were.
      EXPECT_EQ(model.invalidPlacementIndex(), c.tile);
      EXPECT_EQ(occupied(model), before);
      EXPECT_EQ(model.squares()[std::size_t(c.tile)], previous);
      EXPECT_EQ(model.nextPieceId(), nextId);
    }
  }
}

TEST(PositionEditorModelTest, FreePlacementMovesPiecesOnlyOntoEmptySquares) {
  PositionEditorModel model(true);
  place(model, white(ChessPieceType::knight), 35);
  // Pieces move only onto empty squares: e1 holds White's king, so the knight stays and e1
  // flashes.
  EXPECT_FALSE(model.movePieceTo(35, 60));
  EXPECT_EQ(model.invalidPlacementIndex(), 60);
  EXPECT_EQ(model.squares()[35]->type, ChessPieceType::knight);

  int notified = 0;
  QObject::connect(&model, &PositionEditorModel::changed, [&notified] { ++notified; });
  // Moving a piece onto its own square is refused without emitting changed.
  EXPECT_FALSE(model.movePieceTo(35, 35));
  EXPECT_EQ(notified, 0);

  const int kingId = model.squares()[60]->id;
  // The king keeps its id on its new square, and its tile field follows the move.
  EXPECT_TRUE(model.movePieceTo(60, 27));
  EXPECT_FALSE(model.invalidPlacementIndex().has_value()) << "a move clears the flash";
  EXPECT_EQ(model.squares()[60], nullptr);
  EXPECT_EQ(model.squares()[27]->id, kingId);
  EXPECT_EQ(model.squares()[27]->tile, 27);

  PositionEditorModel formation;
  // In formation mode the e2 pawn cannot be moved to e4; it stays on e2.
  EXPECT_FALSE(formation.movePieceTo(52, 36));
  EXPECT_NE(formation.squares()[52], nullptr);
}

TEST(PositionEditorModelTest, ASecondRefusalMovesTheFlashAndRestartsItsTime) {
  PositionEditorModel model;
  // The default eraser on White's king square is refused, which starts the first flash.
  model.placeAt(60);
  // A predicate that is never true makes waitUntil just run events for the full 300 ms.
  testing::waitUntil([] { return false; }, std::chrono::milliseconds(300));
  model.placeAt(4);
  QElapsedTimer sinceSecond;
  sinceSecond.start();
  EXPECT_EQ(model.invalidPlacementIndex(), 4);
  ASSERT_TRUE(testing::waitUntil([&] { return !model.invalidPlacementIndex(); },
                                 std::chrono::milliseconds(3000)));
  // Restarted: the flash outlasts the 250 ms the first one had left by far.
  EXPECT_GE(sinceSecond.elapsed(), 450);
}

TEST(PositionEditorModelTest, VisiblePaletteIsLightestFirstForEitherSide) {
  PositionEditorModel model;
  const std::vector<ChessPieceType> expected = {
      ChessPieceType::pawn,  ChessPieceType::bishop,     ChessPieceType::knight,
      ChessPieceType::rook,  ChessPieceType::archbishop, ChessPieceType::chancellor,
      ChessPieceType::queen, ChessPieceType::amazon};
  // Black's palette is reached through continueToBlackSetup; each side sees only its own pieces,
  // in the same order.
  for (Player side : {Player::player1, Player::player2}) {
    if (side == Player::player2) model.continueToBlackSetup();
    std::vector<ChessPieceType> types;
    for (const EditorPaletteItem& item : model.visiblePalette()) {
      EXPECT_EQ(item.player, side);
      types.push_back(*item.type);
    }
    EXPECT_EQ(types, expected);
  }
}

TEST(PositionEditorModelTest, FreeSideResetWithAndWithoutRefill) {
  // The king away on d4 with its square free comes home with its id; the refill interleaves
  // back rank and pawn of each file, skips the king and leaves the other side's squares alone.
  PositionEditorModel model(true);
  const int kingId = model.squares()[60]->id;
  ASSERT_TRUE(model.movePieceTo(60, 35));
  place(model, white(ChessPieceType::queen), 20);
  place(model, black(ChessPieceType::rook), 49);
  model.selectPalette(white(ChessPieceType::pawn));  // White is the active side again
  const int firstNewId = model.nextPieceId();
  model.resetActiveSideToDefault();

  EXPECT_EQ(model.squares()[60]->id, kingId);
  EXPECT_EQ(model.squares()[35], nullptr);
  EXPECT_EQ(model.squares()[20], nullptr) << "White's queen on the far half goes too";
  EXPECT_EQ(model.squares()[49]->player, Player::player2);
  struct Expected {
    int tile;
    ChessPieceType type;
    int id;
  };
  // Refill ids follow files a to h, back-rank piece before pawn, skipping e1 where the king
  // already stands: 14 new ids in all.
  const std::vector<Expected> refill = {
      {56, ChessPieceType::rook, firstNewId},        {48, ChessPieceType::pawn, firstNewId + 1},
      {57, ChessPieceType::knight, firstNewId + 2},  {58, ChessPieceType::bishop, firstNewId + 3},
      {50, ChessPieceType::pawn, firstNewId + 4},    {59, ChessPieceType::queen, firstNewId + 5},
      {51, ChessPieceType::pawn, firstNewId + 6},    {52, ChessPieceType::pawn, firstNewId + 7},
      {61, ChessPieceType::bishop, firstNewId + 8},  {53, ChessPieceType::pawn, firstNewId + 9},
      {62, ChessPieceType::knight, firstNewId + 10}, {54, ChessPieceType::pawn, firstNewId + 11},
      {63, ChessPieceType::rook, firstNewId + 12},   {55, ChessPieceType::pawn, firstNewId + 13},
  };
  for (const Expected& e : refill) {
    SCOPED_TRACE(e.tile);
    const ChessPiecePtr& piece = model.squares()[std::size_t(e.tile)];
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->type, e.type);
    EXPECT_EQ(piece->player, Player::player1);
    EXPECT_EQ(piece->id, e.id);
  }
  EXPECT_EQ(model.nextPieceId(), firstNewId + 14) << "no second king";

  // Without refill; the king stays away while a black piece holds e1.
  ASSERT_TRUE(model.movePieceTo(60, 35));
  place(model, black(ChessPieceType::knight), 60);
  model.selectPalette(white(ChessPieceType::pawn));
  // Clearing removes White's pieces without refilling and leaves the king where it stands.
  model.clearActiveSidePieces();
  EXPECT_EQ(occupied(model), (std::vector<std::string>{"k@4", "K@35", "r@49", "n@60"}));
}

TEST(PositionEditorModelTest, FormationResetAndClearActOnTheActiveHalf) {
  PositionEditorModel model;
  // Clearing White drops its weight to 0 while its king remains, so the king adds nothing to the
  // weight.
  model.clearActiveSidePieces();
  EXPECT_EQ(model.whiteArmyWeightUsed(), 0);
  EXPECT_NE(model.squares()[60], nullptr) << "the king stays";
  EXPECT_EQ(model.blackArmyWeightUsed(), 39);
  const int kingId = model.squares()[60]->id;
  // Reset refills White's half and puts a king with a fresh id on e1.
  model.resetActiveSideToDefault();
  EXPECT_EQ(model.whiteArmyWeightUsed(), 39);
  EXPECT_NE(model.squares()[60]->id, kingId) << "a new king on its square";
  EXPECT_EQ(occupied(model).size(), 32u);
}

// The setups the two modes build: profiles, castling rights and unmoved pawns.
TEST(PositionEditorModelTest, BuildSetupInBothModes) {
  PositionEditorModel orthodox;
  // The untouched editor yields the standard profile, with both sides on their orthodox start.
  const CustomGameSetup standard = orthodox.buildSetup();
  EXPECT_EQ(standard.rulesProfile, ZorvathanRulesProfile::standard);
  EXPECT_EQ(standard.whiteOrthodoxStart, true);
  EXPECT_EQ(standard.blackOrthodoxStart, true);
  EXPECT_EQ(standard.pieces.size(), 32u);
  EXPECT_NE(standard.pieces.front(), orthodox.squares()[0]) << "fresh piece objects";

  PositionEditorModel swapped;
  // Swapping White's b1 knight and c1 bishop keeps the weight but leaves the orthodox start, so
  // the profile turns variant for White alone.
  place(swapped, white(ChessPieceType::bishop), 57);
  place(swapped, white(ChessPieceType::knight), 58);
  const CustomGameSetup formation = swapped.buildSetup();
  EXPECT_EQ(formation.rulesProfile, ZorvathanRulesProfile::variant);
  EXPECT_EQ(formation.whiteOrthodoxStart, false);
  EXPECT_EQ(formation.blackOrthodoxStart, true);

  // White owns a chancellor: variant even when the user picks classic; Black plays classic.
  PositionEditorModel free(true);
  place(free, white(ChessPieceType::chancellor), 56);
  place(free, white(ChessPieceType::pawn), 44);
  place(free, black(ChessPieceType::rook), 0);
  place(free, black(ChessPieceType::pawn), 12);
  place(free, black(ChessPieceType::pawn), 20);
  // The classic choice is overridden while White owns a chancellor; sideVariantForced reports that
  // it is forced.
  free.setSidePlaysVariant(Player::player1, false);
  EXPECT_TRUE(free.sidePlaysVariant(Player::player1));
  EXPECT_TRUE(free.sideVariantForced(Player::player1));
  free.setSideToMove(Player::player2);
  const CustomGameSetup etude = free.buildSetup();
  EXPECT_EQ(etude.rulesProfile, ZorvathanRulesProfile::variant);
  EXPECT_EQ(etude.whiteOrthodoxStart, false);
  EXPECT_EQ(etude.blackOrthodoxStart, true);
  EXPECT_EQ(etude.sideToMove, Player::player2);
  // Returns the moveCount of the piece on `tile`, or -1 when the setup has no piece there.
  const auto moveCountAt = [&](int tile) {
    for (const ChessPiecePtr& piece : etude.pieces) {
      if (piece->tile == tile) return piece->moveCount;
    }
    return -1;
  };
  EXPECT_EQ(moveCountAt(60), 1) << "White keeps no castling right";
  EXPECT_EQ(moveCountAt(4), 0) << "Black may castle";
  EXPECT_EQ(moveCountAt(0), 0);
  EXPECT_EQ(moveCountAt(44), 0) << "a variant pawn off its rank is unmoved";
  EXPECT_EQ(moveCountAt(12), 0);
  // A board built from the setup agrees with those move counts on which side may castle.
  ChessBoard board = ChessBoard::fromSetup(etude);
  EXPECT_FALSE(board.castlingAllowedForPlayer(Player::player1));
  EXPECT_TRUE(board.castlingAllowedForPlayer(Player::player2));

  // The last compound piece gone, the user's classic choice holds again.
  free.selectPalette(EditorPaletteItem::erase());
  // Erasing the chancellor on a1 removes White's only compound piece, so the forced variant lifts.
  free.placeAt(56);
  EXPECT_FALSE(free.sidePlaysVariant(Player::player1));
  // Switching Black to variant flips the two orthodox-start flags in the next setup.
  free.setSidePlaysVariant(Player::player2, true);
  const CustomGameSetup flipped = free.buildSetup();
  EXPECT_EQ(flipped.whiteOrthodoxStart, true);
  EXPECT_EQ(flipped.blackOrthodoxStart, false);
}

struct ValidationCase {
  const char* name;
  bool freePlacement;
  std::function<void(PositionEditorModel&)> prepare;
  std::vector<Issue> start;
};

TEST(PositionEditorModelTest, StartChecksOfBothModes) {
  // Issues are compared as a whole vector, so their order (weight, White rows, Black rows) is part
  // of what is checked.
  const std::vector<ValidationCase> cases = {
      {"the orthodox armies", false, [](auto&) {}, {}},
      {"black at 38",
       false,
       [](auto& m) {
         // Erasing Black's a7 pawn (tile 8) leaves Black at 38, one short of the budget.
         m.continueToBlackSetup();
         eraseTiles(m, {8});
       },
       {Issue::armyWeightMustEqualBudget}},
      {"white on row 5 before row 6 is full, 39 again",
       false,
       [](auto& m) { m.applyCustomSetup(movedPawn(Player::player1, 48, 40), Player::player1); },
       {Issue::whiteRowsMustBeFilledInOrder}},
      {"both sides break the rows, black at 38",
       false,
       [](auto& m) {
         // Each moved pawn stands ahead of a gap in its side's second row, and erasing a7 also
         // leaves Black at 38.
         m.applyCustomSetup(movedPawn(Player::player1, 48, 40), Player::player1);
         m.applyCustomSetup(movedPawn(Player::player2, 9, 17), Player::player2);
         eraseTiles(m, {8});
       },
       {Issue::armyWeightMustEqualBudget, Issue::whiteRowsMustBeFilledInOrder,
        Issue::blackRowsMustBeFilledInOrder}},
      {"free: two kings alone", true, [](auto&) {}, {Issue::positionNeedsMoreThanKings}},
      {"free: white to move in check may start",
       true,
       [](auto& m) { place(m, black(ChessPieceType::rook), 36); },
       {}},
      {"free: black to move with white in check",
       true,
       [](auto& m) {
         // With Black to move, the side not moving is in check, which blocks the start.
         place(m, black(ChessPieceType::rook), 36);
         m.setSideToMove(Player::player2);
       },
       {Issue::opponentInCheck}},
      {"free: a white pawn on rank 8 could never move",
       true,
       [](auto& m) { place(m, white(ChessPieceType::pawn), 0); },
       {Issue::pawnOnPromotionRank}},
      {"free: a black pawn on rank 1, black to move",
       true,
       [](auto& m) {
         place(m, black(ChessPieceType::pawn), 63);
         m.setSideToMove(Player::player2);
       },
       {Issue::pawnOnPromotionRank}},
      {"free: pawns on their own first ranks may start",
       true,
       [](auto& m) {
         // a1 and h8 are each pawn's own first rank rather than its promotion rank, so they are
         // allowed.
         place(m, white(ChessPieceType::pawn), 56);
         place(m, black(ChessPieceType::pawn), 7);
       },
       {}},
  };
  for (const ValidationCase& c : cases) {
    SCOPED_TRACE(c.name);
    PositionEditorModel model(c.freePlacement);
    c.prepare(model);
    // Only the start checks are compared; the prepared positions are otherwise left alone.
    EXPECT_EQ(model.validationIssuesForStart(), c.start);
  }
}

TEST(PositionEditorModelTest, OnlyKingCountMattersWhenASideHasTwoKings) {
  // A second white king from a loaded setup: that alone is told.
  PositionEditorModel model(true);
  // The loaded setup holds only a white king on e6 (tile 20); White's e1 king stays, so White ends
  // up with two.
  CustomGameSetup setup;
  setup.pieces = {
      std::make_shared<ChessPiece>(ChessPiece{1, ChessPieceType::king, Player::player1, 0, 20})};
  model.applyCustomSetup(setup);
  // Only the king-count issue is reported, though the board holds nothing but kings.
  EXPECT_EQ(model.validationIssuesForStart(), (std::vector<Issue>{Issue::eachSideMustHaveOneKing}));
}

TEST(PositionEditorModelTest, OneSideChecksLookAtThatSideOnly) {
  PositionEditorModel model;
  model.continueToBlackSetup();
  // Erasing b7 leaves Black at 38; White's own checks stay empty while the active side, Black,
  // reports the weight.
  eraseTiles(model, {9});
  EXPECT_EQ(model.validationIssuesForPlayer(Player::player1), std::vector<Issue>{});
  EXPECT_EQ(model.validationIssuesForActiveSetup(),
            (std::vector<Issue>{Issue::armyWeightMustEqualBudget}));

  // A white piece fills its square of a black row.
  CustomGameSetup setup = movedPawn(Player::player2, 9, 17);
  // Applied whole, the setup leaves b7 empty and Black's pawn on b6, breaking row order.
  model.applyCustomSetup(setup);
  EXPECT_EQ(model.validationIssuesForPlayer(Player::player2),
            (std::vector<Issue>{Issue::blackRowsMustBeFilledInOrder}));
  // A white knight on b7 fills the gap: a row counts as filled whichever side holds its squares.
  setup.pieces.push_back(
      std::make_shared<ChessPiece>(ChessPiece{0, ChessPieceType::knight, Player::player1, 0, 9}));
  model.applyCustomSetup(setup);
  EXPECT_EQ(model.validationIssuesForPlayer(Player::player2), std::vector<Issue>{});
}

TEST(PositionEditorModelTest, ApplyingSetupsWholeOrForOneSide) {
  PositionEditorModel source(true);
  place(source, white(ChessPieceType::amazon), 59);
  place(source, white(ChessPieceType::pawn), 36);
  place(source, black(ChessPieceType::chancellor), 0);
  place(source, black(ChessPieceType::pawn), 44);  // black piece on White's half
  source.setSideToMove(Player::player2);
  const CustomGameSetup setup = source.buildSetup();

  PositionEditorModel whole;
  place(whole, white(ChessPieceType::rook), 56);  // nothing: same piece
  // The whole setup replaces the board, side to move included, marks the second setup as started
  // and puts Black on the palette.
  whole.applyCustomSetup(setup);
  EXPECT_EQ(occupied(whole),
            (std::vector<std::string>{"c@0", "k@4", "P@36", "p@44", "Z@59", "K@60"}));
  EXPECT_NE(whole.squares()[60]->id, source.squares()[60]->id) << "e1 keeps its own king";
  EXPECT_TRUE(whole.secondSetupStarted());
  EXPECT_EQ(whole.palettePlayer(), Player::player2);
  EXPECT_EQ(whole.sideToMove(), Player::player2);

  PositionEditorModel onlyWhite;
  onlyWhite.continueToBlackSetup();
  place(onlyWhite, black(ChessPieceType::pawn), 1);
  // Only White's pieces are taken and White's orthodox pieces go, so a2 (48) is empty; the palette
  // returns to White with the eraser.
  onlyWhite.applyCustomSetup(setup, Player::player1);
  EXPECT_EQ(onlyWhite.squares()[44], nullptr) << "the other side's piece is left out";
  EXPECT_EQ(onlyWhite.squares()[59]->type, ChessPieceType::amazon);
  EXPECT_EQ(onlyWhite.squares()[1]->type, ChessPieceType::pawn) << "Black's half untouched";
  EXPECT_EQ(onlyWhite.squares()[48], nullptr);
  EXPECT_EQ(onlyWhite.palettePlayer(), Player::player1);
  EXPECT_TRUE(onlyWhite.selectedPaletteItem().isErase());
}

TEST(PositionEditorModelTest, StagesOfBothModes) {
  PositionEditorModel formation;
  // A selected White rook does not carry over to Black; the eraser is selected instead.
  formation.selectPalette(white(ChessPieceType::rook));
  formation.continueToBlackSetup();
  EXPECT_EQ(formation.palettePlayer(), Player::player2);
  EXPECT_TRUE(formation.selectedPaletteItem().isErase());
  int again = 0;
  QObject::connect(&formation, &PositionEditorModel::changed, [&again] { ++again; });
  // A second continue and a free-stage jump do nothing in formation mode and emit no changed.
  formation.continueToBlackSetup();
  formation.goToFreeStage(FreePlacementStage::review);
  EXPECT_EQ(again, 0);

  PositionEditorModel free(true);
  // Free stages advance from White to Black, and the palette switches to Black with them.
  free.advanceFreeStage();
  EXPECT_EQ(free.freeStage(), FreePlacementStage::black);
  EXPECT_EQ(free.palettePlayer(), Player::player2);
  // Two more advances end on review, where the palette stays on Black; going back to the White
  // stage returns it to White.
  free.advanceFreeStage();
  free.advanceFreeStage();
  EXPECT_EQ(free.freeStage(), FreePlacementStage::review);
  EXPECT_EQ(free.palettePlayer(), Player::player2);
  free.goToFreeStage(FreePlacementStage::white);
  EXPECT_EQ(free.palettePlayer(), Player::player1);
}

}  // namespace
}  // namespace zorvathan
