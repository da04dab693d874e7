#pragma once

#include <QObject>
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "rules/chess_piece.h"
#include "rules/custom_game_setup.h"
#include "rules/player.h"
#include "rules/position_editor_validation_issue.h"

class QTimer;

namespace zorvathan {

// The three steps of free placement, in this order.
enum class FreePlacementStage : std::uint8_t { white, black, review };

// What a tap on the editor board puts down: a piece of one side, or, with neither field set,
// the eraser.
struct EditorPaletteItem {
  std::optional<ChessPieceType> type;
  std::optional<Player> player;

  static EditorPaletteItem erase() { return {}; }
  bool isErase() const { return !type && !player; }
  friend bool operator==(const EditorPaletteItem&, const EditorPaletteItem&) = default;
};

// The state behind the position editor: 64 squares, the side to move, the side being set up,
// the selected palette item and the editing mode, chosen once:
// - formation setup: each side arranges its army on its own half, its king fixed on e1 or e8,
//   its rows filled from the back rank forward, weighing at most 39;
// - free placement: any position, kings never overwritten or erased (only dragged), each side at
//   most 39; white's pieces, then black's, then a review of the game settings.
// A refused edit changes nothing and flashes its square for 550 ms. Every change emits changed().
class PositionEditorModel : public QObject {
  Q_OBJECT

 public:
  static constexpr int kFlashMs = 550;
  static constexpr int kFirstPieceId = 1000;

  explicit PositionEditorModel(bool freePlacement = false,
                               Player initialAiPlayer = Player::player2,
                               Player initialPalettePlayer = Player::player1,
                               QObject* parent = nullptr);
  ~PositionEditorModel() override;

  const std::array<ChessPiecePtr, 64>& squares() const { return _squares; }
  Player sideToMove() const { return _sideToMove; }
  Player palettePlayer() const { return _palettePlayer; }
  Player aiPlayer() const { return _aiPlayer; }
  Player initialPalettePlayer() const { return _initialPalettePlayer; }
  const EditorPaletteItem& selectedPaletteItem() const { return _selectedPaletteItem; }
  int nextPieceId() const { return _nextPieceId; }
  bool secondSetupStarted() const { return _secondSetupStarted; }
  std::optional<int> invalidPlacementIndex() const { return _invalidPlacementIndex; }
  bool freePlacement() const { return _freePlacement; }
  FreePlacementStage freeStage() const { return _freeStage; }

  int armyWeightUsed(Player side) const;
  int whiteArmyWeightUsed() const { return armyWeightUsed(Player::player1); }
  int blackArmyWeightUsed() const { return armyWeightUsed(Player::player2); }
  bool hasExactArmyBudget() const;
  // Formation setup: the tile is not on the palette side's own half (the board greys it).
  bool isOutsidePlacementArea(int tile) const;
  // The palette side's eight piece items, lightest first: pawn, bishop, knight, rook,
  // archbishop, chancellor, queen, amazon.
  std::vector<EditorPaletteItem> visiblePalette() const;
  bool sidePlaysVariant(Player side) const;
  // The side owns a compound piece, so it can only play the variant.
  bool sideVariantForced(Player side) const;

  std::vector<PositionEditorValidationIssue> validationIssuesForStart() const;
  std::vector<PositionEditorValidationIssue> validationIssuesForActiveSetup() const;
  std::vector<PositionEditorValidationIssue> validationIssuesForPlayer(Player side) const;

  // A new setup of fresh pieces, with the side profiles of the mode.
  CustomGameSetup buildSetup() const;

  void placeAt(int tile);
  // Free placement only: moves a piece onto an empty square (a taken one flashes).
  bool movePieceTo(int from, int to);
  void selectPalette(const EditorPaletteItem& item);
  void setSideToMove(Player side);
  void setAiPlayer(Player side);
  void setSidePlaysVariant(Player side, bool plays);
  void clearActiveSidePieces();
  void resetActiveSideToDefault();
  void resetToDefault();
  // The whole setup (e1 and e8 keep what stands there), or only one side's half.
  void applyCustomSetup(const CustomGameSetup& setup, std::optional<Player> onlyPlayer = {});
  void continueToBlackSetup();
  void goToFreeStage(FreePlacementStage stage);
  void advanceFreeStage();

 signals:
  void changed();

 private:
  void _kingsOnlyStart();
  void _refuse(int tile);
  void _clearFlash();
  void _put(int tile, ChessPieceType type, Player side);
  void _placeInFormation(int tile);
  void _placeFreely(int tile);
  bool _weightAllows(int tile, const EditorPaletteItem& item) const;
  void _freeSideReset(Player side, bool refill);
  bool _respectsRowFillRule(Player side) const;

  std::array<ChessPiecePtr, 64> _squares{};
  Player _sideToMove = Player::player1;
  Player _palettePlayer = Player::player1;
  Player _aiPlayer;
  EditorPaletteItem _selectedPaletteItem;
  int _nextPieceId = kFirstPieceId;
  Player _initialPalettePlayer;
  Player _secondPalettePlayer;
  bool _secondSetupStarted = false;
  std::optional<int> _invalidPlacementIndex;
  QTimer* _invalidPlacementTimer;
  bool _freePlacement;
  FreePlacementStage _freeStage = FreePlacementStage::white;
  std::set<Player> _variantSides;
};

}  // namespace zorvathan
