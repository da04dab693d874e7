#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "logic/chess_board.h"
#include "logic/serial_queue.h"

class QTimer;

namespace zorvathan {

class AppModel;

// Drives one running game: turns taps into moves, sends them to the board, the LAN host or the
// game server, and runs the one completion step every move passes through. AppModel creates a
// new one for each game and owns it.
class GameController : public QObject {
  Q_OBJECT

 public:
  explicit GameController(AppModel& appModel);
  ~GameController() override;

  AppModel& appModel() { return _appModel; }
  ChessBoard board;
  const std::vector<int>& validMoves() const { return _validMoves; }
  const ChessPiecePtr& selectedPiece() const { return _selectedPiece; }
  std::optional<int> checkTile() const { return _checkTile; }
  std::optional<Move> lastMove() const { return _lastMove; }

  void selectPiece(const ChessPiecePtr& piece);
  void movePiece(int tile);
  void promote(ChessPieceType type);
  void undoMove();
  void redoMove();
  void restoreDerivedState();
  // Clears the selection and marks, for a restart in place.
  void resetSelectionState();

  // Installed by the board renderer.
  std::function<void()> onSnapSprites;
  std::function<void()> onReloadPieces;
  std::function<void()> onBoardStateChanged;
  void notifyBoardStateChanged();
  void snapSprites();
  void reloadPieces();

  // Engine reply.
  void aiMove();
  void cancelAIMove();
  bool aiHasEngineFirst() const;
  // Plays a finished move from the engine, the LAN peer or the game server. A move that is not
  // legal for the side to move is refused before it touches the board; false tells the caller.
  bool applyResolvedEngineMove(const Move& move);
  void endGameWithNoLegalMoves();
  // Runs engine work after every engine request queued before it on this controller.
  template <typename T>
  QCoro::Task<T> withEngine(std::function<QCoro::Task<T>()> action) {
    return _engineQueue.run<T>(std::move(action));
  }
  // "e2e4", "e7e8q"; castling answers turn into the king moving onto its rook.
  Move parseEngineMove(std::string_view text, ChessBoard* on = nullptr,
                       std::optional<Player> mover = std::nullopt) const;
  Move normalizedEngineMove(const Move& move, const ChessBoard* on = nullptr,
                            std::optional<Player> mover = std::nullopt) const;
  static ChessPieceType normalizedPromotionTypeForBoard(ChessPieceType type,
                                                        const ChessBoard& board, Player side);
  // The book reply for the side to move, or none; only orthodox games on a standard board.
  std::optional<std::string> openingBookMove();

  // Variation tree, evaluation and hints are built on these hooks.
  bool variationsAvailable() const { return false; }
  bool inAnalysis() const { return false; }
  bool onVariation() const { return false; }
  void settleVariations() {}
  void refreshEvaluation() {}
  // The engine may evaluate and review this game: not while a LAN or online match is active or
  // attached, where the engine would help a player against a person.
  bool evaluationAvailable() const;

  // The hint shown on the board: hint and threat requests fill these, the board renderer
  // draws the arrow and the exchange counts and refreshes on hintChanged().
  enum class HintKind { bestMove, review, threat };
  const std::optional<Move>& hintMove() const { return _hintMove; }
  bool hintLoading() const { return _hintLoading; }
  HintKind hintKind() const { return _hintKind; }
  void setHintMove(std::optional<Move> move);
  void setHintLoading(bool loading);
  void setHintKind(HintKind kind) { _hintKind = kind; }
  void clearHint();
  // A hint that is not a review arrow is pending or shown.
  bool showsExchangeCounts() const;
  // The arrow shows a move of the engine's side against the user.
  bool hintArrowIsOpponents() const;

  // The board renderer empties the targets and the selection on a deselecting tap.
  void setValidMoves(std::vector<int> tiles) { _validMoves = std::move(tiles); }
  void clearSelectedPiece() { _selectedPiece = nullptr; }

 signals:
  void hintChanged();

 private:
  Player _sideToMoveOnBoard() const;
  static bool _isPromotionMove(const ChessPiece& piece, int to);
  ChessPieceType _defaultPromotionTypeForMove(const ChessPiece& piece, int to) const;
  struct CompletionOptions {
    bool changeTurn = true;
    bool clearRedo = true;
    bool undoing = false;
    bool updateMetaList = true;
  };
  void _moveCompletion(MoveMeta meta, CompletionOptions options);
  void _undoOpeningMove();
  QCoro::Task<> _commitOnlineMove(Move move);
  static Move _moveOf(const MoveStackObject& entry);
  bool _isLegalOnBoard(const Move& move, Player side);

  bool _isCurrentAIRequest(int token) const;
  QCoro::Task<> _runAIMove(int token);
  QCoro::Task<std::optional<Move>> _resolveBestMove(int token);
  QCoro::Task<std::optional<Move>> _searchBestMove(int token);

  AppModel& _appModel;
  std::vector<int> _validMoves;
  ChessPiecePtr _selectedPiece;
  std::optional<int> _checkTile;
  std::optional<Move> _hintMove;
  bool _hintLoading = false;
  HintKind _hintKind = HintKind::bestMove;
  std::optional<Move> _lastMove;
  int _aiRequestId = 0;
  std::mt19937 _random;
  SerialQueue _engineQueue;
  // The wait before an engine reply; a newer reply restarts it.
  QTimer* _aiDelayTimer = nullptr;
  int _aiDelayToken = 0;
};

}  // namespace zorvathan
