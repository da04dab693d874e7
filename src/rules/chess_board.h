#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "rules/chess_piece.h"
#include "rules/custom_game_setup.h"
#include "rules/exchange_counts.h"
#include "rules/move.h"
#include "rules/move_meta.h"
#include "rules/move_stack_object.h"
#include "rules/player.h"
#include "rules/tile_geometry.h"
#include "rules/zorvathan_rules_profile.h"

namespace zorvathan {

// The position with its history. A plain single-threaded object: it changes only through
// push, pop, pushMSO and loadCustomSetup. It is never copied (pieces have identity); a
// position needed elsewhere travels as FEN or as a replay on a new board.
class ChessBoard {
 public:
  // The orthodox start.
  ChessBoard();
  static ChessBoard fromSetup(const CustomGameSetup& setup);

  ChessBoard(const ChessBoard&) = delete;
  ChessBoard& operator=(const ChessBoard&) = delete;
  ChessBoard(ChessBoard&&) = default;
  ChessBoard& operator=(ChessBoard&&) = default;

  // Replaces everything on the board; the setup's own piece objects are not placed.
  void loadCustomSetup(const CustomGameSetup& setup);
  static bool isOrthodoxArmyInSetup(const CustomGameSetup& setup, Player player);
  bool castlingAllowedForPlayer(Player player) const;

  // Target tiles of the piece where it stands. Legal targets are found by playing each
  // candidate and testing check, so the board is mutated and restored meanwhile.
  std::vector<int> movesForPiece(const ChessPiece& piece, bool legal = true);
  bool kingInCheck(Player player) const;
  // True when no piece of the player has a legal target: mate and stalemate alike.
  bool kingInCheckmate(Player player);

  // Plays a move without checking it; the caller passes moves that movesForPiece lists.
  MoveMeta push(const Move& move, bool getMeta = false,
                ChessPieceType promotionType = ChessPieceType::promotion);
  // Takes the last pushed move back exactly. Needs a pushed move.
  MoveStackObject pop();
  // Replays an undo record (redo), with notation facts.
  MoveMeta pushMSO(const MoveStackObject& entry);
  // Registers a promoted piece in its side's queen or rook list when it became one.
  void addPromotedPiece(const MoveStackObject& entry);

  std::string toFen(Player sideToMove) const;

  // What the board marks and the player panels show beside the play; nothing here moves.
  ExchangeCounts exchangeCountsOf(const ChessPiece& piece) const;
  // The other side gains material by starting a series of captures on the piece's tile.
  bool pieceCanBeWon(const ChessPiece& piece) const;
  // The pieces the player has taken, heaviest first.
  std::vector<ChessPiecePtr> capturedBy(Player player) const;
  int armyPointsOnBoard(Player player) const;

  std::vector<ChessPiecePtr>& piecesOf(Player player);
  const std::vector<ChessPiecePtr>& piecesOf(Player player) const;
  std::vector<ChessPiecePtr>& rooksOf(Player player);
  const std::vector<ChessPiecePtr>& rooksOf(Player player) const;
  std::vector<ChessPiecePtr>& queensOf(Player player);
  const ChessPiecePtr& kingOf(Player player) const;
  bool orthodoxStartOf(Player player) const;

  std::array<ChessPiecePtr, 64> tiles;
  std::vector<MoveStackObject> moveStack;
  // Filled and emptied by the game controller only.
  std::vector<MoveStackObject> redoStack;
  std::vector<ChessPiecePtr> player1Pieces;
  std::vector<ChessPiecePtr> player2Pieces;
  std::vector<ChessPiecePtr> player1Rooks;
  std::vector<ChessPiecePtr> player2Rooks;
  std::vector<ChessPiecePtr> player1Queens;
  std::vector<ChessPiecePtr> player2Queens;
  ChessPiecePtr player1King;
  ChessPiecePtr player2King;
  // The pawn that made a two-row step with the last move.
  ChessPiecePtr enPassantPawn;
  std::int64_t plyCount = 0;
  std::int64_t halfmoveClock = 0;
  bool castlingEnabled = true;
  ZorvathanRulesProfile rulesProfile = ZorvathanRulesProfile::standard;
  // A side that did not start in the orthodox formation may not castle, and its unmoved
  // pawns may make a double step from any row.
  bool player1OrthodoxStart = true;
  bool player2OrthodoxStart = true;

 private:
  void _clear();
  void _place(const ChessPiecePtr& piece);
  // Adds a piece to its side's lists and, for a king, makes it the side's king.
  void _register(const ChessPiecePtr& piece);
  // Adds a piece to its side's lists only (a captured piece coming back).
  void _relist(const ChessPiecePtr& piece);
  void _unregister(const ChessPiecePtr& piece);

  void _movesFromDirections(const ChessPiece& piece, std::span<const Direction> directions,
                            bool slide, std::vector<int>& targets) const;
  void _pawnMoves(const ChessPiece& pawn, std::vector<int>& targets) const;
  bool _pawnMayDoubleStep(const ChessPiece& pawn) const;
  bool _canTakeEnPassantAt(Player player, int target) const;
  void _kingCastleMoves(const ChessPiece& king, bool legal, std::vector<int>& targets) const;
  void _rookCastleMove(const ChessPiece& rook, bool legal, std::vector<int>& targets) const;
  bool _canCastle(const ChessPiece& king, const ChessPiece& rook, bool legal) const;
  // Attack in the chess sense: a pawn attacks its two forward diagonals, occupied or not,
  // and its forward steps attack nothing.
  bool _tileAttackedBy(int tile, Player attacker) const;

  // Attack map with batteries: a slider behind a piece of its side that bears on the tile
  // bears on it too.
  std::vector<ChessPiecePtr> _piecesBearingOn(int tile, Player player) const;

  void _checkMoveAmbiguity(const ChessPiece& moving, const Move& move, MoveMeta& meta);
};

// What a pawn of `side` may become: the orthodox four, and the compound pieces too for a side
// that did not start in the orthodox formation on a board not under the standard rules.
std::vector<ChessPieceType> promotionChoices(const ChessBoard& board, Player side);

}  // namespace zorvathan
