#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/analysis/game_review.h"
#include "core/analysis/game_variations.h"
#include "core/analysis/position_evaluation.h"
#include "core/engine_binding/zorvathan_analysis.h"
#include "core/platform/serial_queue.h"
#include "rules/chess_board.h"
#include "rules/repetition_history.h"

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
  // The most times any position of this game has occurred, counted as the game grows.
  std::int64_t repetitionCount(const std::optional<CustomGameSetup>& setup) {
    return _repetitions.highestCount(board.moveStack, setup);
  }
  const std::vector<int>& validMoves() const { return _validMoves; }
  const ChessPiecePtr& selectedPiece() const { return _selectedPiece; }
  std::optional<int> checkTile() const { return _checkTile; }
  std::optional<Move> lastMove() const { return _lastMove; }

  void selectPiece(const ChessPiecePtr& piece);
  void movePiece(int tile);
  void promote(ChessPieceType type);
  // Sends a local move of the network match; nobody waits for it, its failure is recorded.
  void commitNetworkMove(Move move);
  void undoMove();
  void redoMove();
  void restoreDerivedState();
  // Clears the selection, the marks and the variations, for a restart in place.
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

  // Variations (game_controller_variations.cpp): the alternative lines of the game. Line 0 is
  // the game; the board shows one line, whose index is lineIndex(). Moves of a finished game
  // under analysis and, against the engine, moves played over an undone line go into the tree.
  bool inAnalysis() const;
  bool variationsAvailable() const;
  bool onVariation() const;
  int variationCount() const;
  int lineIndex() const { return _lineIndex; }
  // The lines, or null while the game is the only one.
  const GameVariations* variations() const { return _variations ? &*_variations : nullptr; }
  bool lineSwitchAvailable() const;
  void showVariation(int index);
  void showOriginalGame();
  void settleVariations();
  // {"line": index shown, "lines": [[move text, ...], ...]}; none with a single line.
  std::optional<nlohmann::ordered_json> variationSnapshot() const;
  void restoreVariations(const std::optional<nlohmann::ordered_json>& snapshot);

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

  // ---- Evaluation, review and hints (game_controller_evaluation.cpp,
  // game_controller_review.cpp, game_controller_hints.cpp) ----

  // A cached search: the engine's best move for the side to move, and the position's value.
  struct EvaluationEntry {
    std::string bestMove;
    PositionEvaluation value;
    bool operator==(const EvaluationEntry&) const = default;
  };
  // The review's progress: plies with a verdict out of all plies of the reviewed line.
  struct ReviewProgress {
    int done = 0;
    int total = 0;
    bool operator==(const ReviewProgress&) const = default;
  };

  // The value shown on the player panel; none until known.
  const std::optional<PositionEvaluation>& evaluation() const { return _evaluation; }
  // False for games played over the LAN or online, even after they ended.
  bool evaluationAvailable() const;
  bool evaluationShown() const;
  // Brings the review and the shown evaluation up to date; searches complete later.
  void refreshEvaluation();
  // The caches of the whole game line for the state map; none when nothing is known.
  std::optional<nlohmann::ordered_json> evaluationSnapshot();
  // Fills the caches from a stored snapshot; a snapshot that does not fit is ignored whole.
  void restoreEvaluations(const std::optional<nlohmann::ordered_json>& value);

  // One verdict or none per ply; empty without a review.
  const std::vector<std::optional<ReviewedMove>>& reviewedMoves() const { return _reviewedMoves; }
  const std::optional<std::vector<ReviewPly>>& reviewPlies() const { return _reviewPlies; }
  bool reviewRunning() const { return _reviewRunning; }
  ReviewProgress reviewProgress() const;
  std::optional<double> reviewAccuracy(Player side) const;
  std::optional<ReviewSummary> reviewSummary(Player side) const;
  // Pushes the move and answers its notation with the check and mate signs.
  static std::string pushWithNotation(ChessBoard& board, const Move& move);

  bool hintsAvailable() const;
  bool canRequestHint() const;
  bool canRequestThreat() const;
  QCoro::Task<> requestHint();
  QCoro::Task<> requestThreat();
  // The position with the other side to move and no en-passant square.
  static std::string threatFen(std::string_view fen);

 signals:
  void hintChanged();
  void evaluationChanged();
  void reviewedMovesChanged();
  void reviewRunningChanged();
  void reviewProgressChanged();
  // The number of lines or the line shown changed.
  void variationsChanged();

 private:
  Player _sideToMoveOnBoard() const;
  static bool _isPromotionMove(const ChessPiece& piece, int to);
  struct CompletionOptions {
    bool changeTurn = true;
    bool clearRedo = true;
    bool undoing = false;
    bool updateMetaList = true;
  };
  void _moveCompletion(MoveMeta meta, CompletionOptions options);
  void _undoOpeningMove();
  QCoro::Task<> _commitNetworkMove(Move move);
  static Move _moveOf(const MoveStackObject& entry);
  bool _isLegalOnBoard(const Move& move, Player side);

  bool _isCurrentAIRequest(int token) const;
  QCoro::Task<> _runAIMove(int token);
  QCoro::Task<std::optional<Move>> _resolveBestMove(int token);
  QCoro::Task<std::optional<Move>> _searchBestMove(int token);

  AppModel& _appModel;
  RepetitionHistory _repetitions;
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

  // ---- Evaluation, review and hints ----
  using EvaluationCache = std::unordered_map<std::string, EvaluationEntry>;
  void _setEvaluation(std::optional<PositionEvaluation> value);
  ZorvathanRulesProfile _engineRulesProfile() const;
  std::vector<Move> _gameLineMoves() const;
  ChessBoard _startingBoard() const;
  Player _startingSide() const;
  std::string _currentFen() const;
  static Player _sideOfFen(std::string_view fen);
  QCoro::Task<> _searchEvaluation(std::string fen, Player side);
  void _storeEvaluation(const std::string& fen, const ZorvathanAnalysis& analysis, Player side);
  QCoro::Task<std::optional<ZorvathanAnalysis>> _analyze(std::string fen,
                                                         std::function<bool()> stillWanted,
                                                         bool verify = false);
  bool _evaluationStillWanted(const std::string& fen) const;
  bool _engineReadyForEvaluation();
  std::vector<std::string> _gameFens() const;
  static std::optional<EvaluationCache> _parseEvaluations(const std::vector<std::string>& fens,
                                                          const nlohmann::ordered_json& list);

  bool _liveReviewWanted() const;
  void _startReview(bool live = false);
  void _dropReview();
  void _setReviewRunning(bool value);
  void _setReviewedMoves(std::vector<std::optional<ReviewedMove>> verdicts);
  QCoro::Task<> _runReview(int token);
  std::optional<std::string> _nextReviewFen() const;
  std::optional<int> _nextPlyToVerify();
  std::vector<std::string> _verifyFens(int ply) const;
  bool _isEnginesMove(int ply, const std::string& bestMove);
  bool _reviewCurrent(int token) const;
  bool _reviewSearchWanted(int token) const;
  void _publishReview(std::optional<int> reconsider = std::nullopt);
  ReviewedMove _reviewMove(int ply, const EvaluationEntry& before, const PositionEvaluation& after,
                           std::optional<PositionEvaluation> shareBefore = std::nullopt,
                           std::optional<PositionEvaluation> shareAfter = std::nullopt);
  std::optional<PositionEvaluation> _valueAfter(int ply, const EvaluationCache& cache) const;
  ChessBoard _reviewBoardBefore(int ply) const;
  std::optional<Move> _legalEngineMove(const std::string& text, ChessBoard& on, Player mover);
  void _keepMistake(int ply, const ReviewedMove& verdict, const PositionEvaluation& before);
  void _keepReviewInLibrary();
  void _showReviewArrow();

  QCoro::Task<> _requestHint(HintKind kind);
  QCoro::Task<std::optional<std::string>> _searchHint(int token, std::string fen);

  std::optional<PositionEvaluation> _evaluation;
  EvaluationCache _shortEvaluations;
  EvaluationCache _deepEvaluations;
  std::optional<std::string> _evaluatingFen;
  bool _waitingForEngine = false;

  std::vector<std::optional<ReviewedMove>> _reviewedMoves;
  std::optional<std::vector<ReviewPly>> _reviewPlies;
  std::optional<PositionEvaluation> _reviewFinalValue;
  std::optional<std::string> _reviewFinalFen;
  std::set<int> _verifiedPlies;
  bool _reviewLive = false;
  std::optional<std::string> _liveReviewKey;
  int _reviewToken = 0;
  bool _reviewRunning = false;
  ReviewProgress _reportedProgress;

  int _hintToken = 0;

  // Variations.
  bool _treeFollowsGame() const;
  // The tree's part of the move completion; answers whether the move stays in the tree.
  bool _variationsOnMoveCompletion(bool changeTurn, bool clearRedo, bool undoing);
  void _playVariationMove(const Move& move, bool isPromotion);
  void _recordVariationMove(bool gameOpen = false);
  void _showLine(int index, int ply);
  int _commonWithBoard(const std::vector<Move>& line) const;
  void _noteGameFirstTurn();
  Player _gameTurnAt(int ply) const;
  // Tells the listeners when the lines or the line shown differ from the ones before.
  void _announceVariations(const std::optional<GameVariations>& before, int lineBefore);
  void _clearVariations();
  std::optional<GameVariations> _variations;
  int _lineIndex = 0;
  bool _pendingVariationMove = false;
  Player _firstTurn = Player::player1;
  bool _firstTurnNoted = false;
};

}  // namespace zorvathan
