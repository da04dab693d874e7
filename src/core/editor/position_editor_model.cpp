/*
 * Holds an editable 64-square board and enforces one of two placement modes, formation or free,
 * chosen at construction. Taps arrive through placeAt, which hands them to the mode's placement
 * routine. That routine either refuses, flashing the tile through a single-shot timer, or writes a
 * fresh piece with _put and emits changed(). Reset and apply routines rebuild the squares
 * wholesale. The validation methods read the squares and, for start checks, build a
 * CustomGameSetup and a ChessBoard to test check and mobility. The palette player, the side to
 * move and the free-placement stage are shared state that several methods update together.
 */
#include "core/editor/position_editor_model.h"

#include <QTimer>
#include <algorithm>

#include "rules/chess_board.h"
#include "rules/custom_setup_validator.h"
#include "rules/extended_fen.h"
#include "rules/tile_geometry.h"

namespace zorvathan {

namespace {

// Tiles count row * 8 + column, with row 0 on player2's back rank, so 60 is row 7, column 4 and 4
// is row 0, column 4; formation edits never touch these two tiles.
constexpr int kWhiteKingTile = 60;
constexpr int kBlackKingTile = 4;

// The default back rank by file, 0..7; resets and refills index it by file, and the king at index
// 4 lands on the fixed king tile.
constexpr std::array<ChessPieceType, 8> kBackRank{
    ChessPieceType::rook,  ChessPieceType::knight, ChessPieceType::bishop, ChessPieceType::queen,
    ChessPieceType::king,  ChessPieceType::bishop, ChessPieceType::knight, ChessPieceType::rook};

bool isFixedKingTile(int tile) {
  return tile == kWhiteKingTile || tile == kBlackKingTile;
}

int fixedKingTile(Player side) {
  return side == Player::player2 ? kBlackKingTile : kWhiteKingTile;
}

// Player2 owns rows 0..3 (tiles 0..31) and player1 owns rows 4..7 (tiles 32..63).
bool onOwnHalf(Player side, int tile) {
  return side == Player::player2 ? tile < 32 : tile >= 32;
}

// Example: player1, file 2 gives 58; player2, file 2 gives 2.
int backRankTile(Player side, int file) {
  return side == Player::player2 ? file : 56 + file;
}

// The row just ahead of each back rank: tiles 8..15 for player2 and 48..55 for player1.
int pawnRowTile(Player side, int file) {
  return side == Player::player2 ? 8 + file : 48 + file;
}

// The side's four rows from its back rank forward.
std::array<int, 4> rowsFromBack(Player side) {
  return side == Player::player2 ? std::array<int, 4>{0, 1, 2, 3} : std::array<int, 4>{7, 6, 5, 4};
}

// Archbishop, chancellor and amazon; owning any one of them forces the side into the variant.
bool isCompound(ChessPieceType type) {
  return type == ChessPieceType::archbishop || type == ChessPieceType::chancellor ||
         type == ChessPieceType::amazon;
}

// True as soon as any piece of the side has a non-empty move list; a side with no pieces yields
// false.
bool hasLegalMove(ChessBoard& board, Player side) {
  // A copy: the legality check plays moves on the board while it runs.
  const std::vector<ChessPiecePtr> pieces = board.piecesOf(side);
  return std::ranges::any_of(
      pieces, [&](const ChessPiecePtr& piece) { return !board.movesForPiece(*piece).empty(); });
}

}  // namespace

// Any AI player other than player1 becomes player2, and any palette player other than player2
// becomes player1; the second palette player is always the opposite of the first.
PositionEditorModel::PositionEditorModel(bool freePlacement, Player initialAiPlayer,
                                         Player initialPalettePlayer, QObject* parent)
    : QObject(parent),
      _aiPlayer(initialAiPlayer == Player::player1 ? Player::player1 : Player::player2),
      _initialPalettePlayer(initialPalettePlayer == Player::player2 ? Player::player2
                                                                     : Player::player1),
      _secondPalettePlayer(oppositePlayer(_initialPalettePlayer)),
      _invalidPlacementTimer(new QTimer(this)),
      _freePlacement(freePlacement) {
  // Single-shot, so each refusal clears itself once, kFlashMs after the last start.
  _invalidPlacementTimer->setSingleShot(true);
  _invalidPlacementTimer->setInterval(kFlashMs);
  // The timeout drops the flashed tile and emits, so the board redraws without the flash.
  connect(_invalidPlacementTimer, &QTimer::timeout, this, [this] {
    _invalidPlacementIndex.reset();
    emit changed();
  });
  // Free placement starts with kings only and player1's palette; formation starts from the full
  // default armies, which also sets the palette player.
  if (_freePlacement) {
    _palettePlayer = Player::player1;
    _kingsOnlyStart();
  } else {
    resetToDefault();
  }
}

// Stops the flash timer before the QObject base deletes it as a child.
PositionEditorModel::~PositionEditorModel() {
  _invalidPlacementTimer->stop();
}

// Sums pieceTypeArmyWeight over every piece of the side wherever it stands, the king included.
int PositionEditorModel::armyWeightUsed(Player side) const {
  int weight = 0;
  for (const ChessPiecePtr& piece : _squares) {
    if (piece && piece->player == side) weight += pieceTypeArmyWeight(piece->type);
  }
  return weight;
}

// Both sides must hit the budget exactly; staying under it is not enough.
bool PositionEditorModel::hasExactArmyBudget() const {
  return whiteArmyWeightUsed() == CustomSetupValidator::armyBudget &&
         blackArmyWeightUsed() == CustomSetupValidator::armyBudget;
}

bool PositionEditorModel::isOutsidePlacementArea(int tile) const {
  return !_freePlacement && !onOwnHalf(_palettePlayer, tile);
}

// The fixed list is sorted by weight, with ties broken by the type's string name, so the palette
// follows the weight table and not the order written here.
std::vector<EditorPaletteItem> PositionEditorModel::visiblePalette() const {
  std::vector<EditorPaletteItem> items;
  for (ChessPieceType type :
       {ChessPieceType::queen, ChessPieceType::rook, ChessPieceType::bishop, ChessPieceType::knight,
        ChessPieceType::pawn, ChessPieceType::archbishop, ChessPieceType::chancellor,
        ChessPieceType::amazon}) {
    items.push_back({type, _palettePlayer});
  }
  std::ranges::sort(items, [](const EditorPaletteItem& a, const EditorPaletteItem& b) {
    const int weightA = pieceTypeArmyWeight(*a.type);
    const int weightB = pieceTypeArmyWeight(*b.type);
    if (weightA != weightB) return weightA < weightB;
    return pieceTypeToString(*a.type) < pieceTypeToString(*b.type);
  });
  return items;
}

// Recomputed from the squares on each call, so adding or removing a compound piece changes the
// answer at once.
bool PositionEditorModel::sideVariantForced(Player side) const {
  return std::ranges::any_of(_squares, [side](const ChessPiecePtr& piece) {
    return piece && piece->player == side && isCompound(piece->type);
  });
}

// A side plays the variant when it was chosen with setSidePlaysVariant or is forced by a compound
// piece; clearing the choice does not lift a forced side.
bool PositionEditorModel::sidePlaysVariant(Player side) const {
  return _variantSides.contains(side) || sideVariantForced(side);
}

// Walks the side's rows from the back; once a row is not full, any later row holding a piece
// fails. Example for player1: row 7 full, row 6 with three pieces and row 5 with one piece returns
// false at row 5, while an empty row 5 and row 4 pass.
bool PositionEditorModel::_respectsRowFillRule(Player side) const {
  bool unfilledSeen = false;
  for (int row : rowsFromBack(side)) {
    bool any = false;
    bool full = true;
    for (int column = 0; column < 8; ++column) {
      const bool occupied = _squares[std::size_t(row * 8 + column)] != nullptr;
      any = any || occupied;
      full = full && occupied;
    }
    if (unfilledSeen && any) return false;
    if (!full) unfilledSeen = true;
  }
  return true;
}

// Checks only the budget and row rules for one side; check and mobility are left to
// validationIssuesForStart.
std::vector<PositionEditorValidationIssue> PositionEditorModel::validationIssuesForPlayer(
    Player side) const {
  std::vector<PositionEditorValidationIssue> issues;
  if (armyWeightUsed(side) != CustomSetupValidator::armyBudget) {
    issues.push_back(PositionEditorValidationIssue::armyWeightMustEqualBudget);
  }
  if (!_respectsRowFillRule(side)) {
    issues.push_back(side == Player::player2
                         ? PositionEditorValidationIssue::blackRowsMustBeFilledInOrder
                         : PositionEditorValidationIssue::whiteRowsMustBeFilledInOrder);
  }
  return issues;
}

std::vector<PositionEditorValidationIssue> PositionEditorModel::validationIssuesForActiveSetup()
    const {
  return validationIssuesForPlayer(_palettePlayer);
}

// Free placement tests kings, pawns, check and mobility; formation tests both budgets, both row
// rules, check and mobility, collecting the issues in that order.
std::vector<PositionEditorValidationIssue> PositionEditorModel::validationIssuesForStart() const {
  std::vector<PositionEditorValidationIssue> issues;
  if (_freePlacement) {
    for (Player side : {Player::player1, Player::player2}) {
      const auto kings = std::ranges::count_if(_squares, [side](const ChessPiecePtr& piece) {
        return piece && piece->player == side && piece->type == ChessPieceType::king;
      });
      // A wrong king count on either side returns this single issue at once, skipping the board
      // checks.
      if (kings != 1) return {PositionEditorValidationIssue::eachSideMustHaveOneKing};
    }
    const bool onlyKings = std::ranges::all_of(_squares, [](const ChessPiecePtr& piece) {
      return !piece || piece->type == ChessPieceType::king;
    });
    if (onlyKings) issues.push_back(PositionEditorValidationIssue::positionNeedsMoreThanKings);
    const CustomGameSetup setup = buildSetup();
    if (hasPawnOnPromotionRank(setup)) {
      issues.push_back(PositionEditorValidationIssue::pawnOnPromotionRank);
    }
    ChessBoard board = ChessBoard::fromSetup(setup);
    // In free placement, the side not to move must not already stand in check.
    if (board.kingInCheck(oppositePlayer(_sideToMove))) {
      issues.push_back(PositionEditorValidationIssue::opponentInCheck);
    }
    if (!hasLegalMove(board, _sideToMove)) {
      issues.push_back(PositionEditorValidationIssue::sideToMoveHasNoLegalMove);
    }
    return issues;
  }
  if (!hasExactArmyBudget()) {
    issues.push_back(PositionEditorValidationIssue::armyWeightMustEqualBudget);
  }
  if (!_respectsRowFillRule(Player::player1)) {
    issues.push_back(PositionEditorValidationIssue::whiteRowsMustBeFilledInOrder);
  }
  if (!_respectsRowFillRule(Player::player2)) {
    issues.push_back(PositionEditorValidationIssue::blackRowsMustBeFilledInOrder);
  }
  // Formation checks instead whether the side to move starts in check.
  ChessBoard board = ChessBoard::fromSetup(buildSetup());
  if (board.kingInCheck(_sideToMove)) {
    issues.push_back(PositionEditorValidationIssue::sideToMoveStartsInCheck);
  }
  if (!hasLegalMove(board, _sideToMove)) {
    issues.push_back(PositionEditorValidationIssue::sideToMoveHasNoLegalMove);
  }
  return issues;
}

CustomGameSetup PositionEditorModel::buildSetup() const {
  CustomGameSetup setup;
  for (const ChessPiecePtr& piece : _squares) {
    // Fresh objects: the side-profile functions mark move counts on the setup's pieces.
    if (piece) setup.pieces.push_back(std::make_shared<ChessPiece>(*piece));
  }
  setup.sideToMove = _sideToMove;
  setup.rulesProfile = ZorvathanRulesProfile::variant;
  // Formation gets the formation side profiles; free placement gets the etude rules, with
  // player2's variant flag passed before player1's.
  if (!_freePlacement) return withFormationSideProfiles(setup);
  return withEtudeRules(setup, sidePlaysVariant(Player::player2),
                        sidePlaysVariant(Player::player1));
}

// Stopping before restarting gives a repeated refusal the full flash interval again; the tile and
// the signal come before the start, so the redraw sees the flash.
void PositionEditorModel::_refuse(int tile) {
  _invalidPlacementTimer->stop();
  _invalidPlacementIndex = tile;
  emit changed();
  _invalidPlacementTimer->start();
}

// Emits nothing; every caller emits changed() after its own edit.
void PositionEditorModel::_clearFlash() {
  if (!_invalidPlacementIndex) return;
  _invalidPlacementTimer->stop();
  _invalidPlacementIndex.reset();
}

// Each call takes the next id and replaces whatever stood on the tile.
void PositionEditorModel::_put(int tile, ChessPieceType type, Player side) {
  _squares[std::size_t(tile)] =
      std::make_shared<ChessPiece>(ChessPiece{_nextPieceId++, type, side, 0, tile});
}

// Takes the side's current weight, adds the new piece and subtracts a piece of the same side that
// it would replace; an opponent piece on the tile is not subtracted. Example: 36 used, plus weight
// 5 over an own weight-3 piece gives 38, which is allowed when 38 is at most the budget.
bool PositionEditorModel::_weightAllows(int tile, const EditorPaletteItem& item) const {
  const Player side = *item.player;
  const ChessPiecePtr& standing = _squares[std::size_t(tile)];
  const int replaced =
      standing && standing->player == side ? pieceTypeArmyWeight(standing->type) : 0;
  return armyWeightUsed(side) + pieceTypeArmyWeight(*item.type) - replaced <
         CustomSetupValidator::armyBudget + 1;
}

// Out-of-range tiles are ignored without a flash.
void PositionEditorModel::placeAt(int tile) {
  if (tile < 0 || tile > 63) return;
  if (_freePlacement) {
    _placeFreely(tile);
  } else {
    _placeInFormation(tile);
  }
}

// Refuses in this order: fixed king tile, erase rules, own half, rows behind full, identical
// piece, weight.
void PositionEditorModel::_placeInFormation(int tile) {
  const ChessPiecePtr& standing = _squares[std::size_t(tile)];
  // Even the eraser cannot touch the king tiles.
  if (isFixedKingTile(tile)) return _refuse(tile);
  const EditorPaletteItem item = _selectedPaletteItem;
  // Erasing works only on an occupied tile of the palette side's half, whichever side owns the
  // piece there.
  if (item.isErase()) {
    if (isOutsidePlacementArea(tile) || !standing) return _refuse(tile);
    _clearFlash();
    _squares[std::size_t(tile)].reset();
    emit changed();
    return;
  }
  const Player side = *item.player;
  if (!onOwnHalf(side, tile)) return _refuse(tile);
  const int row = tileToRow(tile);
  const auto rowFull = [this](int r) {
    for (int column = 0; column < 8; ++column) {
      if (!_squares[std::size_t(r * 8 + column)]) return false;
    }
    return true;
  };
  // Every row behind the target must be full first. Example: player1 placing on row 5 (tiles
  // 40..47) needs rows 7 and 6 full; player2 placing on row 2 needs rows 0 and 1 full.
  if (side == Player::player2) {
    for (int r = 0; r < row; ++r) {
      if (!rowFull(r)) return _refuse(tile);
    }
  } else {
    for (int r = 7; r > row; --r) {
      if (!rowFull(r)) return _refuse(tile);
    }
  }
  // Placing the same piece of the same side again is refused rather than silently renewed.
  if (standing && standing->type == *item.type && standing->player == side) return _refuse(tile);
  if (!_weightAllows(tile, item)) return _refuse(tile);
  _clearFlash();
  _put(tile, *item.type, side);
  emit changed();
}

void PositionEditorModel::_placeFreely(int tile) {
  const ChessPiecePtr& standing = _squares[std::size_t(tile)];
  // A king can neither be erased nor overwritten here; it changes square only through movePieceTo.
  if (standing && standing->type == ChessPieceType::king) return _refuse(tile);
  const EditorPaletteItem item = _selectedPaletteItem;
  if (item.isErase()) {
    if (!standing) return _refuse(tile);
    _clearFlash();
    _squares[std::size_t(tile)].reset();
    emit changed();
    return;
  }
  // Unlike formation, any tile is open to either side.
  if (standing && standing->type == *item.type && standing->player == *item.player) {
    return _refuse(tile);
  }
  if (!_weightAllows(tile, item)) return _refuse(tile);
  _clearFlash();
  _put(tile, *item.type, *item.player);
  emit changed();
}

// Returns false without a flash for the wrong mode, a bad tile, the same tile or an empty source;
// only an occupied target flashes.
bool PositionEditorModel::movePieceTo(int from, int to) {
  if (!_freePlacement || from < 0 || from > 63 || to < 0 || to > 63 || from == to) return false;
  // Held by value, so the piece outlives the reset of its square below.
  const ChessPiecePtr moving = _squares[std::size_t(from)];
  if (!moving) return false;
  if (_squares[std::size_t(to)]) {
    _refuse(to);
    return false;
  }
  _clearFlash();
  _squares[std::size_t(from)].reset();
  // The piece keeps its id and is rebuilt at the new tile; this is also how kings change square.
  _squares[std::size_t(to)] =
      std::make_shared<ChessPiece>(ChessPiece{moving->id, moving->type, moving->player, 0, to});
  emit changed();
  return true;
}

// Picking the eraser keeps the current palette player; a piece item switches it to the item's
// side.
void PositionEditorModel::selectPalette(const EditorPaletteItem& item) {
  if (item == _selectedPaletteItem) return;
  if (item.player) _palettePlayer = *item.player;
  _selectedPaletteItem = item;
  emit changed();
}

void PositionEditorModel::setSideToMove(Player side) {
  if (side == _sideToMove) return;
  _sideToMove = side;
  emit changed();
}

void PositionEditorModel::setAiPlayer(Player side) {
  if (side == _aiPlayer) return;
  _aiPlayer = side;
  emit changed();
}

void PositionEditorModel::setSidePlaysVariant(Player side, bool plays) {
  // insert reports whether the side was new, and erase reports how many it removed, so changed()
  // fires only when the set really changed.
  const bool changedSet = plays ? _variantSides.insert(side).second : _variantSides.erase(side) > 0;
  if (changedSet) emit changed();
}

// Free placement's clear and reset for one side: its non-king pieces go, its king returns home
// when home is empty, and with refill the default back rank and pawns fill only the empty tiles.
void PositionEditorModel::_freeSideReset(Player side, bool refill) {
  _clearFlash();
  for (ChessPiecePtr& piece : _squares) {
    if (piece && piece->player == side && piece->type != ChessPieceType::king) piece.reset();
  }
  const auto king = std::ranges::find_if(_squares, [side](const ChessPiecePtr& piece) {
    return piece && piece->player == side && piece->type == ChessPieceType::king;
  });
  const int home = fixedKingTile(side);
  // If home is taken, the king stays where it is.
  if (king != _squares.end() && (*king)->tile != home && !_squares[std::size_t(home)]) {
    const ChessPiecePtr moving = *king;
    king->reset();
    _squares[std::size_t(home)] =
        std::make_shared<ChessPiece>(ChessPiece{moving->id, moving->type, side, 0, home});
  }
  if (refill) {
    for (int file = 0; file < 8; ++file) {
      const int back = backRankTile(side, file);
      // The king's file is skipped because the king already exists; a square held by anything,
      // even the opponent, is left alone.
      if (kBackRank[std::size_t(file)] != ChessPieceType::king && !_squares[std::size_t(back)]) {
        _put(back, kBackRank[std::size_t(file)], side);
      }
      const int pawn = pawnRowTile(side, file);
      if (!_squares[std::size_t(pawn)]) _put(pawn, ChessPieceType::pawn, side);
    }
  }
  emit changed();
}

// Formation clears only the palette side's own pieces on its own half and keeps its king tile.
void PositionEditorModel::clearActiveSidePieces() {
  if (_freePlacement) return _freeSideReset(_palettePlayer, false);
  for (int tile = 0; tile < 64; ++tile) {
    const ChessPiecePtr& piece = _squares[std::size_t(tile)];
    if (piece && piece->player == _palettePlayer && onOwnHalf(_palettePlayer, tile) &&
        !isFixedKingTile(tile)) {
      _squares[std::size_t(tile)].reset();
    }
  }
  emit changed();
}

// Formation wipes the whole half except the king tiles, opponent pieces included, then lays the
// full back rank and pawns; the back rank's king lands on the fixed tile as a fresh piece.
void PositionEditorModel::resetActiveSideToDefault() {
  if (_freePlacement) return _freeSideReset(_palettePlayer, true);
  _clearFlash();
  for (int tile = 0; tile < 64; ++tile) {
    if (onOwnHalf(_palettePlayer, tile) && !isFixedKingTile(tile)) {
      _squares[std::size_t(tile)].reset();
    }
  }
  for (int file = 0; file < 8; ++file) {
    _put(backRankTile(_palettePlayer, file), kBackRank[std::size_t(file)], _palettePlayer);
  }
  for (int file = 0; file < 8; ++file) {
    _put(pawnRowTile(_palettePlayer, file), ChessPieceType::pawn, _palettePlayer);
  }
  emit changed();
}

// Leaves the id counter as it is.
void PositionEditorModel::_kingsOnlyStart() {
  _clearFlash();
  _squares = {};
  _put(kWhiteKingTile, ChessPieceType::king, Player::player1);
  _put(kBlackKingTile, ChessPieceType::king, Player::player2);
  _selectedPaletteItem = EditorPaletteItem::erase();
  emit changed();
}

// Rebuilds both full armies with ids restarting from kFirstPieceId, player1 to move and the second
// setup not started. In free placement the palette follows the stage: player2 during the black
// stage, otherwise player1.
void PositionEditorModel::resetToDefault() {
  _clearFlash();
  _squares = {};
  _nextPieceId = kFirstPieceId;
  _sideToMove = Player::player1;
  if (_freePlacement) {
    _palettePlayer =
        _freeStage == FreePlacementStage::black ? Player::player2 : Player::player1;
  } else {
    _palettePlayer = _initialPalettePlayer;
  }
  _secondSetupStarted = false;
  _selectedPaletteItem = EditorPaletteItem::erase();
  for (Player side : {Player::player1, Player::player2}) {
    for (int file = 0; file < 8; ++file) {
      _put(backRankTile(side, file), kBackRank[std::size_t(file)], side);
    }
    for (int file = 0; file < 8; ++file) _put(pawnRowTile(side, file), ChessPieceType::pawn, side);
  }
  emit changed();
}

void PositionEditorModel::applyCustomSetup(const CustomGameSetup& setup,
                                           std::optional<Player> onlyPlayer) {
  _clearFlash();
  // A piece counts only when its tile is on the board and off the fixed king tiles, so the setup's
  // kings never replace the standing ones.
  const auto placeable = [](const ChessPiecePtr& piece) {
    return piece && piece->tile >= 0 && piece->tile < 64 && !isFixedKingTile(piece->tile);
  };
  // The whole setup replaces everything but the king tiles, takes the setup's side to move, and
  // moves the palette to the second side as if the first setup were done.
  if (!onlyPlayer) {
    for (int tile = 0; tile < 64; ++tile) {
      if (!isFixedKingTile(tile)) _squares[std::size_t(tile)].reset();
    }
    for (const ChessPiecePtr& piece : setup.pieces) {
      if (placeable(piece)) _put(piece->tile, piece->type, piece->player);
    }
    _sideToMove = setup.sideToMove;
    _secondSetupStarted = true;
    _palettePlayer = _secondPalettePlayer;
  } else {
    const Player side = *onlyPlayer;
    for (int tile = 0; tile < 64; ++tile) {
      if (onOwnHalf(side, tile) && !isFixedKingTile(tile)) _squares[std::size_t(tile)].reset();
    }
    // Only that side's pieces on its own half are copied; its half was cleared first, opponent
    // pieces there too.
    for (const ChessPiecePtr& piece : setup.pieces) {
      if (placeable(piece) && piece->player == side && onOwnHalf(side, piece->tile)) {
        _put(piece->tile, piece->type, side);
      }
    }
    _palettePlayer = side;
    _sideToMove = setup.sideToMove;
  }
  _selectedPaletteItem = EditorPaletteItem::erase();
  emit changed();
}

// Runs once; later calls do nothing until resetToDefault clears the flag.
void PositionEditorModel::continueToBlackSetup() {
  if (_secondSetupStarted) return;
  _secondSetupStarted = true;
  _palettePlayer = _secondPalettePlayer;
  _selectedPaletteItem = EditorPaletteItem::erase();
  emit changed();
}

// Review keeps the current palette player; every stage change drops the palette selection and any
// flash.
void PositionEditorModel::goToFreeStage(FreePlacementStage stage) {
  if (!_freePlacement || stage == _freeStage) return;
  _freeStage = stage;
  if (stage == FreePlacementStage::white) _palettePlayer = Player::player1;
  if (stage == FreePlacementStage::black) _palettePlayer = Player::player2;
  _selectedPaletteItem = EditorPaletteItem::erase();
  _clearFlash();
  emit changed();
}

// Steps from white to black to review; from review it does nothing.
void PositionEditorModel::advanceFreeStage() {
  if (_freeStage == FreePlacementStage::white) {
    goToFreeStage(FreePlacementStage::black);
  } else if (_freeStage == FreePlacementStage::black) {
    goToFreeStage(FreePlacementStage::review);
  }
}

}  // namespace zorvathan
