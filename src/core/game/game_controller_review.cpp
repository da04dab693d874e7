/*
 * Reviews the game line with the engine. _startReview replays the moves into ReviewPly records,
 * each with its position before the move, side, move and notation, and decides whether the final
 * position is a fixed result or is searched. _runReview's first pass searches positions missing
 * from _shortEvaluations, preferring the one on the board; a second pass searches doubtful plies
 * again, longer, into _deepEvaluations. _publishReview turns the cached values into per-ply
 * ReviewedMove verdicts through _reviewMove. Each start or drop advances _reviewToken, so an older
 * run stops at its next check; human mistakes become puzzles.
 */
#include <QDateTime>
#include <algorithm>

#include "core/analysis/mistake_puzzles.h"
#include "core/game/app_model.h"
#include "core/game/game_controller.h"
#include "core/persistence/game_state_storage.h"
#include "core/platform/app_log.h"
#include "core/platform/recorded_task.h"
#include "rules/move_notation.h"
#include "rules/move_record.h"

namespace zorvathan {

namespace {

// Plies whose loss is this large are searched again, longer, before their mark stands.
constexpr double doubtfulShareLoss = 0.02;
// A ply counts as doubtful once either threshold is reached; _nextPlyToVerify skips it only when
// both losses stay below.
constexpr double doubtfulCpLoss = 150;

// Builds the live review key: texts separated by single spaces, no leading or trailing space, and
// an empty string for no texts.
std::string joined(const std::vector<std::string>& texts) {
  std::string line;
  for (const std::string& text : texts) {
    if (!line.empty()) line += ' ';
    line += text;
  }
  return line;
}

}  // namespace

// Plays the move on the given board, so the board must hold the position before it; returns the
// move's notation.
std::string GameController::pushWithNotation(ChessBoard& board, const Move& move) {
  return moveToNotation(pushMoveRecord(board, move));
}

// Without a review this returns a default ReviewProgress; otherwise total is the ply count and
// done counts plies that already have a verdict.
GameController::ReviewProgress GameController::reviewProgress() const {
  ReviewProgress progress;
  if (!_reviewPlies) return progress;
  progress.total = static_cast<int>(_reviewPlies->size());
  progress.done = static_cast<int>(std::count_if(
      _reviewedMoves.begin(), _reviewedMoves.end(),
      [](const std::optional<ReviewedMove>& verdict) { return verdict.has_value(); }));
  return progress;
}

// Needs a verdict for every ply. The share series has one more entry than there are plies: white's
// share before the first ply, then after each ply. For three plies that gives four shares and
// three sides.
std::optional<double> GameController::reviewAccuracy(Player side) const {
  if (!_reviewPlies || _reviewPlies->empty() || _reviewedMoves.size() != _reviewPlies->size()) {
    return std::nullopt;
  }
  std::vector<double> shares;
  std::vector<Player> sides;
  shares.reserve(_reviewedMoves.size() + 1);
  for (std::size_t i = 0; i < _reviewedMoves.size(); ++i) {
    if (!_reviewedMoves[i]) return std::nullopt;
    if (i == 0) shares.push_back(_reviewedMoves[i]->whiteBefore);
    shares.push_back(_reviewedMoves[i]->whiteAfter);
    sides.push_back((*_reviewPlies)[i].side);
  }
  const auto [white, black] = GameReview::accuracy(shares, sides);
  // player1 receives the first value of the pair, any other side the second.
  return side == Player::player1 ? white : black;
}

// Unlike accuracy, this also works on a partial review, because the optional verdicts are passed
// on as they are.
std::optional<ReviewSummary> GameController::reviewSummary(Player side) const {
  if (!_reviewPlies) return std::nullopt;
  std::vector<Player> sides;
  sides.reserve(_reviewPlies->size());
  for (const ReviewPly& ply : *_reviewPlies) sides.push_back(ply.side);
  return ReviewSummary::of(side, sides, _reviewedMoves);
}

// A live review runs only with evaluation during the game turned on, a player count of 1 or 3, and
// an unfinished game.
bool GameController::_liveReviewWanted() const {
  return _appModel.preferences().evaluationDuringGame() &&
         (_appModel.playerCount() == 1 || _appModel.playerCount() == 3) && !_appModel.isGameFinished();
}

void GameController::_setReviewRunning(bool value) {
  if (_reviewRunning == value) return;
  _reviewRunning = value;
  emit reviewRunningChanged();
}

// Equality is tested before the move-assignment; the progress signal fires only when done or total
// differ from the last reported value.
void GameController::_setReviewedMoves(std::vector<std::optional<ReviewedMove>> verdicts) {
  const bool changed = verdicts != _reviewedMoves;
  _reviewedMoves = std::move(verdicts);
  if (changed) emit reviewedMovesChanged();
  const ReviewProgress progress = reviewProgress();
  if (progress != _reportedProgress) {
    _reportedProgress = progress;
    emit reviewProgressChanged();
  }
}

void GameController::_startReview(bool live) {
  const std::vector<Move> moves = _gameLineMoves();
  if (live) {
    // The key is the encoded move list, so the same moves map to the same key.
    const std::string key = joined(GameStateStorage::encodeMoves(moves));
    // The same live line is already reviewed: nothing is rebuilt, and a search run starts only if
    // none is running.
    if (_reviewLive && _liveReviewKey == key) {
      if (!_reviewRunning) runRecorded([&] { return _runReview(++_reviewToken); });
      return;
    }
    _liveReviewKey = key;
  }
  if (moves.empty()) return;

  ChessBoard replay = _startingBoard();
  Player side = _startingSide();
  std::vector<ReviewPly> plies;
  plies.reserve(moves.size());
  for (const Move& move : moves) {
    // The position is recorded before the move is pushed, so fen is the board the mover faced.
    ReviewPly ply{replay.toFen(side), side, move, {}};
    ply.notation = pushWithNotation(replay, move);
    plies.push_back(std::move(ply));
    side = oppositePlayer(side);
  }

  _reviewFinalValue.reset();
  _reviewFinalFen.reset();
  // When kingInCheckmate reports true, the check test separates a win for the other side from an
  // end with no winner.
  if (replay.kingInCheckmate(side)) {
    const bool mate = replay.kingInCheck(side);
    _reviewFinalValue =
        PositionEvaluation::finished(mate ? std::optional(oppositePlayer(side)) : std::nullopt);
  } else if (live || onVariation()) {
    _reviewFinalFen = replay.toFen(side);
  } else {
    // The listed drawn endings give a fixed result with no winner; any other end reason searches
    // the final position.
    switch (_appModel.gameSession().endReason()) {
      case GameEndReason::stalemate:
      case GameEndReason::threefoldRepetition:
      case GameEndReason::fivefoldRepetition:
      case GameEndReason::seventyFiveMoveRule:
      case GameEndReason::insufficientMaterial:
      case GameEndReason::timeoutInsufficientMaterial:
        _reviewFinalValue = PositionEvaluation::finished(std::nullopt);
        break;
      default: _reviewFinalFen = replay.toFen(side); break;
    }
  }

  // The count is read before plies is moved from.
  const std::size_t count = plies.size();
  _reviewPlies = std::move(plies);
  _reviewLive = live;
  if (!live) _liveReviewKey.reset();
  _verifiedPlies.clear();
  // Every ply starts without a verdict; _publishReview can fill some at once, because the
  // evaluation caches survive a new review.
  _setReviewedMoves(std::vector<std::optional<ReviewedMove>>(count));
  _publishReview();
  // The new token makes any run still in progress stale.
  runRecorded([&] { return _runReview(++_reviewToken); });
}

void GameController::_dropReview() {
  // Advancing the token ends a running review at its next check; the evaluation caches are kept.
  ++_reviewToken;
  _setReviewRunning(false);
  _reviewPlies.reset();
  _reviewFinalValue.reset();
  _reviewFinalFen.reset();
  _liveReviewKey.reset();
  _reviewLive = false;
  _verifiedPlies.clear();
  _setReviewedMoves({});
}

// A run stays current only while its token is the latest, the model is not disposed, and this
// controller is still the model's controller.
bool GameController::_reviewCurrent(int token) const {
  return token == _reviewToken && !_appModel.disposed() && _appModel.gameController() == this;
}

// Searches are wanted only while aiHasEngineFirst() is false; _analyze receives this test as its
// predicate.
bool GameController::_reviewSearchWanted(int token) const {
  return _reviewCurrent(token) && !aiHasEngineFirst();
}

QCoro::Task<> GameController::_runReview(int token) {
  // After each co_await, self tells whether the controller still exists; if it does not, the run
  // returns without touching members.
  QPointer<GameController> self(this);
  _setReviewRunning(true);
  bool changed = false;
  // finished turns false when the run goes stale or a deep search fails; it blocks the second pass
  // and the library save.
  bool finished = true;
  std::function<bool()> wanted = [this, token] { return _reviewSearchWanted(token); };
  try {
    // First pass: every position once, the one on the board first.
    while (_reviewCurrent(token)) {
      const std::optional<std::string> fen = _nextReviewFen();
      if (!fen) break;
      QCoro::Task<std::optional<ZorvathanAnalysis>> search = _analyze(*fen, wanted);
      const std::optional<ZorvathanAnalysis> analysis = co_await std::move(search);
      if (!self) co_return;
      if (!_reviewCurrent(token)) {
        finished = false;
        break;
      }
      if (!analysis) break;
      // Each stored search is published at once, so verdicts appear ply by ply.
      _storeEvaluation(*fen, *analysis, _sideOfFen(*fen));
      _publishReview();
      changed = true;
    }
    // Second pass: doubtful plies that the engine would not have played, searched longer.
    while (finished && _reviewCurrent(token)) {
      const std::optional<int> ply = _nextPlyToVerify();
      if (!ply) break;
      for (const std::string& fen : _verifyFens(*ply)) {
        // Positions already searched deeply, for instance the position after one ply that is also
        // the position before the next, are not searched twice.
        if (_deepEvaluations.contains(fen)) continue;
        QCoro::Task<std::optional<ZorvathanAnalysis>> search = _analyze(fen, wanted, true);
        const std::optional<ZorvathanAnalysis> analysis = co_await std::move(search);
        if (!self) co_return;
        if (!_reviewCurrent(token) || !analysis) {
          finished = false;
          break;
        }
        _deepEvaluations[fen] =
            EvaluationEntry{analysis->bestMove.toStdString(),
                            PositionEvaluation::fromAnalysis(*analysis, _sideOfFen(fen))};
        changed = true;
      }
      if (!finished) break;
      // The ply is republished with reconsider set, so its verdict is rebuilt from the deep
      // values.
      _verifiedPlies.insert(*ply);
      _publishReview(*ply);
    }
    // The library save happens only when both passes ran to their end and at least one search
    // happened.
    if (finished && changed && _reviewCurrent(token)) _keepReviewInLibrary();
  } catch (const std::exception& error) {
    AppLog::record(AppErrorCode::engineEvaluate, error);
  }
  // A newer run sets the flag itself, so only the run holding the latest token clears it.
  if (self && _reviewToken == token) _setReviewRunning(false);
}

// Candidates are each ply's position before the move, plus the final position when it must be
// searched. The position on the board comes first if it is a candidate and unsearched; otherwise
// the first unsearched one in game order. Returns nullopt when all are cached.
std::optional<std::string> GameController::_nextReviewFen() const {
  if (!_reviewPlies) return std::nullopt;
  std::vector<const std::string*> candidates;
  for (const ReviewPly& ply : *_reviewPlies) candidates.push_back(&ply.fen);
  if (_reviewFinalFen) candidates.push_back(&*_reviewFinalFen);
  const std::string current = _currentFen();
  bool currentIsCandidate = false;
  for (const std::string* fen : candidates) currentIsCandidate |= *fen == current;
  if (currentIsCandidate && !_shortEvaluations.contains(current)) return current;
  for (const std::string* fen : candidates) {
    if (!_shortEvaluations.contains(*fen)) return *fen;
  }
  return std::nullopt;
}

// Skips plies that are already verified or have no verdict yet. A doubtful ply is verified unless
// the short search's best move equals the move played; a missing short entry also verifies it.
std::optional<int> GameController::_nextPlyToVerify() {
  if (!_reviewPlies) return std::nullopt;
  for (std::size_t i = 0; i < _reviewPlies->size() && i < _reviewedMoves.size(); ++i) {
    const int ply = static_cast<int>(i);
    if (_verifiedPlies.contains(ply) || !_reviewedMoves[i]) continue;
    const ReviewedMove& verdict = *_reviewedMoves[i];
    if (verdict.shareLoss < doubtfulShareLoss && verdict.cpLoss < doubtfulCpLoss) continue;
    const auto before = _shortEvaluations.find((*_reviewPlies)[i].fen);
    if (before == _shortEvaluations.end() || !_isEnginesMove(ply, before->second.bestMove)) {
      return ply;
    }
  }
  return std::nullopt;
}

// An unparsable or illegal best move is logged and counts as not the engine's move, so the ply
// gets verified.
bool GameController::_isEnginesMove(int ply, const std::string& bestMove) {
  const ReviewPly& reviewed = (*_reviewPlies)[static_cast<std::size_t>(ply)];
  ChessBoard before = _reviewBoardBefore(ply);
  const std::optional<Move> best = _legalEngineMove(bestMove, before, reviewed.side);
  if (!best) {
    AppLog::record(AppErrorCode::reviewBestMove,
                   QStringLiteral("Unusable best move \"%1\" in the review.")
                       .arg(QString::fromStdString(bestMove)));
    return false;
  }
  return best->from == reviewed.move.from && best->to == reviewed.move.to &&
         best->promotionType == reviewed.move.promotionType;
}

// Returns the position before the ply and, when there is one to search, the position after it. For
// the last ply with a fixed final value, only the position before is returned.
std::vector<std::string> GameController::_verifyFens(int ply) const {
  const std::vector<ReviewPly>& plies = *_reviewPlies;
  const std::size_t i = static_cast<std::size_t>(ply);
  std::vector<std::string> fens{plies[i].fen};
  if (i + 1 < plies.size()) {
    fens.push_back(plies[i + 1].fen);
  } else if (_reviewFinalFen && !_reviewFinalValue) {
    fens.push_back(*_reviewFinalFen);
  }
  return fens;
}

// The value after the last ply is the fixed final value when there is one, else the cached final
// position. Returns nullopt while the needed position is unsearched.
std::optional<PositionEvaluation> GameController::_valueAfter(int ply,
                                                              const EvaluationCache& cache) const {
  const std::vector<ReviewPly>& plies = *_reviewPlies;
  const std::size_t i = static_cast<std::size_t>(ply);
  const std::string* fen = nullptr;
  if (i + 1 < plies.size()) {
    fen = &plies[i + 1].fen;
  } else if (_reviewFinalValue) {
    return _reviewFinalValue;
  } else if (_reviewFinalFen) {
    fen = &*_reviewFinalFen;
  }
  if (!fen) return std::nullopt;
  const auto entry = cache.find(*fen);
  if (entry == cache.end()) return std::nullopt;
  return entry->second.value;
}

// Rebuilds all verdicts but keeps existing ones, except the one for the reconsider ply. A ply
// without short values before and after stays empty.
void GameController::_publishReview(std::optional<int> reconsider) {
  if (!_reviewPlies) return;
  const std::vector<ReviewPly>& plies = *_reviewPlies;
  std::vector<std::optional<ReviewedMove>> verdicts(plies.size());
  for (std::size_t i = 0; i < plies.size(); ++i) {
    const int ply = static_cast<int>(i);
    if (ply != reconsider && i < _reviewedMoves.size() && _reviewedMoves[i]) {
      verdicts[i] = _reviewedMoves[i];
      continue;
    }
    const auto before = _shortEvaluations.find(plies[i].fen);
    const std::optional<PositionEvaluation> after = _valueAfter(ply, _shortEvaluations);
    if (before == _shortEvaluations.end() || !after) continue;
    if (ply == reconsider) {
      const auto deepBefore = _deepEvaluations.find(plies[i].fen);
      const std::optional<PositionEvaluation> deepAfter = _valueAfter(ply, _deepEvaluations);
      if (deepBefore == _deepEvaluations.end() || !deepAfter) continue;
      // The loss and the mark come from deep values, while the shares shown stay on the short
      // values, so the share series keeps one source throughout.
      verdicts[i] = _reviewMove(ply, deepBefore->second, *deepAfter, before->second.value, after);
      _keepMistake(ply, *verdicts[i], deepBefore->second.value);
    } else {
      verdicts[i] = _reviewMove(ply, before->second, *after);
    }
  }
  _setReviewedMoves(std::move(verdicts));
  _showReviewArrow();
}

ReviewedMove GameController::_reviewMove(int ply, const EvaluationEntry& before,
                                         const PositionEvaluation& after,
                                         std::optional<PositionEvaluation> shareBefore,
                                         std::optional<PositionEvaluation> shareAfter) {
  const ReviewPly& reviewed = (*_reviewPlies)[static_cast<std::size_t>(ply)];
  ReviewedMove verdict;
  verdict.shareLoss = GameReview::lossFor(reviewed.side, before.value, after);
  verdict.cpLoss = GameReview::cpLossFor(reviewed.side, before.value, after);
  // Overrides from the caller replace only the shares, never the losses.
  verdict.whiteBefore = shareBefore.value_or(before.value).whiteShare;
  verdict.whiteAfter = shareAfter.value_or(after).whiteShare;
  verdict.mark = GameReview::markFor(verdict.shareLoss, verdict.cpLoss);
  // A move without a mark needs no better move.
  if (!verdict.mark) return verdict;

  ChessBoard boardBefore = _reviewBoardBefore(ply);
  const std::optional<Move> better = _legalEngineMove(before.bestMove, boardBefore, reviewed.side);
  if (!better) {
    AppLog::record(AppErrorCode::reviewBetterMove,
                   QStringLiteral("Unusable better move \"%1\" in the review.")
                       .arg(QString::fromStdString(before.bestMove)));
    return verdict;
  }
  // A move the engine itself would play is never marked.
  if (better->from == reviewed.move.from && better->to == reviewed.move.to &&
      better->promotionType == reviewed.move.promotionType) {
    verdict.mark.reset();
    return verdict;
  }
  verdict.better = *better;
  // boardBefore is a local replay, so pushing the better move only serves its notation.
  verdict.notation = pushWithNotation(boardBefore, *better);
  return verdict;
}

// Replays the first ply moves from the starting board; the cost grows with ply.
ChessBoard GameController::_reviewBoardBefore(int ply) const {
  ChessBoard replay = _startingBoard();
  for (int i = 0; i < ply; ++i) {
    const Move& move = (*_reviewPlies)[static_cast<std::size_t>(i)].move;
    replay.push(move, false, move.promotionType);
  }
  return replay;
}

std::optional<Move> GameController::_legalEngineMove(const std::string& text, ChessBoard& on,
                                                     Player mover) {
  const Move move = parseEngineMove(text, &on, mover);
  // Only a legal move may be pushed: the board plays what it is given unchecked.
  if (move.from < 0 || move.from > 63 || move.to < 0 || move.to > 63) return std::nullopt;
  const ChessPiecePtr piece = on.tiles[move.from];
  if (!piece || piece->player != mover) return std::nullopt;
  const std::vector<int> targets = on.movesForPiece(*piece);
  if (std::find(targets.begin(), targets.end(), move.to) == targets.end()) return std::nullopt;
  return move;
}

void GameController::_keepMistake(int ply, const ReviewedMove& verdict,
                                  const PositionEvaluation& before) {
  if (onVariation()) return;
  if (verdict.mark != MoveMark::mistake && verdict.mark != MoveMark::blunder) return;
  if (!verdict.better || !verdict.notation) return;
  const std::vector<ReviewPly>& plies = *_reviewPlies;
  const ReviewPly& reviewed = plies[static_cast<std::size_t>(ply)];
  // Only people's moves become puzzles, never the engine's.
  bool human = false;
  // In a shared-device game every move counts as a person's. With one player, only moves of the
  // player's side count. Otherwise no move counts.
  if (_appModel.isSharedDeviceGame()) {
    human = true;
  } else if (_appModel.playerCount() == 1) {
    human = reviewed.side == _appModel.playerSide();
  }
  if (!human) return;

  MistakePuzzle puzzle;
  puzzle.fen = reviewed.fen;
  puzzle.played = reviewed.notation;
  puzzle.best = *verdict.better;
  puzzle.bestNotation = *verdict.notation;
  puzzle.bestShare = before.shareFor(reviewed.side);
  puzzle.mark = *verdict.mark;
  puzzle.savedAt = QDateTime::currentDateTime();
  // The puzzle carries the whole game, as its starting position and the notation of every ply, so
  // the mistake can be shown in context.
  puzzle.gameStart = plies.front().fen;
  std::vector<std::string> moves;
  moves.reserve(plies.size());
  for (const ReviewPly& each : plies) moves.push_back(each.notation);
  puzzle.gameMoves = std::move(moves);
  puzzle.ply = ply;
  // Not awaited: the store runs its operations in order on its own.
  runRecorded([&] { return MistakePuzzles::add(std::move(puzzle)); });
}

void GameController::_keepReviewInLibrary() {
  // Only a finished library game on its own line is stored; live reviews and variations are not.
  if (!_appModel.librarySaveId() || _reviewLive || onVariation()) return;
  std::optional<nlohmann::ordered_json> snapshot = evaluationSnapshot();
  if (!snapshot) return;
  runRecorded(
      [&] {
        return GameStateStorage::storeLibraryEvaluation(*_appModel.librarySaveId(),
                                                        std::move(*snapshot));
      },
      AppErrorCode::savedGameEvaluations);
}

void GameController::_showReviewArrow() {
  // A hint or threat the user asked for keeps the arrow.
  if (_hintKind != HintKind::review && (_hintLoading || _hintMove)) return;
  // The number of moves on the board is the index of the ply to be played next. With four moves on
  // the board, the verdict of ply 4 supplies the arrow.
  const std::size_t shown = board.moveStack.size();
  std::optional<Move> arrow;
  // An arrow appears only in a finished game, when the board is at that ply's position and its
  // verdict has a better move.
  if (_reviewPlies && _appModel.isGameFinished() && shown < _reviewedMoves.size() &&
      shown < _reviewPlies->size() && _currentFen() == (*_reviewPlies)[shown].fen &&
      _reviewedMoves[shown] && _reviewedMoves[shown]->better) {
    arrow = _reviewedMoves[shown]->better;
  }
  if (arrow) {
    ++_hintToken;
    _hintKind = HintKind::review;
    setHintLoading(false);
    setHintMove(arrow);
  } else if (_hintKind == HintKind::review) {
    clearHint();
  }
}

}  // namespace zorvathan
