/*
 * Turns pasted text into a replayed list of moves plus header facts. importMoveList undoes form
 * encoding, reads labelled header lines, and splits the text after "Moves:" into move tokens. It
 * resolves each token against a ChessBoard, pushing it before the next, so disambiguation and
 * legality see the real position. Repetition counts and a halfmove clock feed automaticDrawReason
 * after every move, and once a draw is found any further token fails. looksLikeMoveList and
 * looksLikeSharedGame only scan text and replay nothing.
 */
#include "rules/move_list_import.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "rules/automatic_draw.h"
#include "rules/chess_board.h"
#include "rules/extended_fen.h"
#include "rules/tile_geometry.h"

namespace zorvathan {

namespace {

// Text holding this marker is accepted as a shared game even with no moves in it.
constexpr std::string_view snapshotMarker = "Zorvathan Analysis Snapshot";

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Accepts a leading '+' when more follows and needs the whole text to be the number: "+12" gives
// 12, while "12s" and out-of-range values give nullopt.
std::optional<int> parseInt(std::string_view text) {
  if (text.size() > 1 && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

struct Header {
  std::optional<std::string> startFen;
  std::optional<std::string> currentFen;
  std::optional<int> playerCount;
  std::optional<int> aiDifficulty;
  std::optional<int> timeLimit;
  std::optional<int> viewingMove;
  std::optional<std::int64_t> player1Ms;
  std::optional<std::int64_t> player2Ms;
  bool customSetup = false;
  std::optional<std::string> result;
  GameEndReason endReason = GameEndReason::none;
};

// The value of the first line that starts with the label and has something after it; a line
// feed never joins two lines.
std::optional<std::string> headerValue(std::string_view text, std::string_view label) {
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Dropping a trailing carriage return makes CRLF text read the same. The label must start the
    // line; a line holding only the label is skipped, but one with only blanks after it yields an
    // empty string.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.starts_with(label) && line.size() > label.size()) {
      return std::string(trim(line.substr(label.size())));
    }
    start = end + 1;
  }
  return std::nullopt;
}

// Header clocks are whole seconds; widening before multiplying by 1000 keeps large values from
// overflowing int.
std::optional<std::int64_t> clockMs(std::string_view part) {
  const std::optional<int> seconds = parseInt(trim(part));
  if (!seconds) return std::nullopt;
  return static_cast<std::int64_t>(*seconds) * 1000;
}

Header parseHeader(std::string_view text) {
  Header header;
  header.startFen = headerValue(text, "Start FEN:");
  header.currentFen = headerValue(text, "Current FEN:");
  if (const auto mode = headerValue(text, "Mode:")) {
    if (*mode == "1 Player") header.playerCount = 1;
    if (*mode == "2 Player") header.playerCount = 2;
    if (*mode == "Engine vs Engine") header.playerCount = 3;
  }
  // "Clock: 300/280" gives 300000 and 280000 ms. Anything after a second slash is ignored, and a
  // clock without a slash sets neither side.
  if (const auto clock = headerValue(text, "Clock:")) {
    const std::size_t slash = clock->find('/');
    if (slash != std::string::npos) {
      header.player1Ms = clockMs(std::string_view(*clock).substr(0, slash));
      const std::string_view rest = std::string_view(*clock).substr(slash + 1);
      header.player2Ms = clockMs(rest.substr(0, rest.find('/')));
    }
  }
  if (const auto value = headerValue(text, "AI Difficulty:"))
    header.aiDifficulty = parseInt(*value);
  if (const auto value = headerValue(text, "Time Limit:")) header.timeLimit = parseInt(*value);
  if (const auto value = headerValue(text, "Viewing Move:")) header.viewingMove = parseInt(*value);
  if (const auto value = headerValue(text, "Custom Setup:")) {
    std::string lower = *value;
    std::ranges::transform(lower, lower.begin(), [](char c) {
      return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    header.customSetup = lower == "true";
  }
  if (const auto value = headerValue(text, "Result:")) {
    if (*value == "1-0" || *value == "0-1" || *value == "1/2-1/2") header.result = *value;
  }
  if (const auto value = headerValue(text, "End Reason:")) {
    // The name's position in gameEndReasonNames is cast to GameEndReason, so that list must follow
    // enumerator order; an unknown name keeps none.
    const auto found = std::ranges::find(gameEndReasonNames, std::string_view(*value));
    if (found != gameEndReasonNames.end()) {
      header.endReason = static_cast<GameEndReason>(found - gameEndReasonNames.begin());
    }
  }
  return header;
}

// Digits followed by dots; the length of that prefix, 0 when there is none.
std::size_t moveNumberPrefix(std::string_view token) {
  // Example: "12." gives 3 and "12...Nf6" gives 5, while "12" and "e4" give 0 because no dot
  // follows digits.
  std::size_t at = 0;
  while (at < token.size() && isDigit(token[at])) ++at;
  if (at == 0 || at == token.size() || token[at] != '.') return 0;
  while (at < token.size() && token[at] == '.') ++at;
  return at;
}

bool isResultToken(std::string_view token) {
  return token == "1-0" || token == "0-1" || token == "1/2-1/2" || token == "*";
}

std::vector<std::string> moveTokens(std::string_view text) {
  // Reads only after the first "Moves:" when present, else the whole text. Each piece loses its
  // move-number prefix, so "1.e4" becomes "e4", and bare move numbers and result marks are
  // dropped.
  const std::size_t moves = text.find("Moves:");
  if (moves != std::string_view::npos) text = text.substr(moves + 6);
  std::vector<std::string> tokens;
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && isSpace(text[at])) ++at;
    const std::size_t start = at;
    while (at < text.size() && !isSpace(text[at])) ++at;
    std::string_view piece = text.substr(start, at - start);
    const std::size_t prefix = moveNumberPrefix(piece);
    const bool wholeNumber = prefix != 0 && prefix == piece.size();
    piece.remove_prefix(prefix);
    if (piece.empty() || wholeNumber || isResultToken(piece)) continue;
    tokens.emplace_back(piece);
  }
  return tokens;
}

std::optional<ChessPieceType> pieceFromLetter(char letter) {
  switch (letter) {
    case 'K': return ChessPieceType::king;
    case 'Q': return ChessPieceType::queen;
    case 'R': return ChessPieceType::rook;
    case 'B': return ChessPieceType::bishop;
    case 'N': return ChessPieceType::knight;
    case 'A': return ChessPieceType::archbishop;
    case 'C': return ChessPieceType::chancellor;
    case 'Z': return ChessPieceType::amazon;
    default: return std::nullopt;
  }
}

bool isFile(char c) {
  return c >= 'a' && c <= 'h';
}
bool isRank(char c) {
  return c >= '1' && c <= '8';
}

// A token of the form [piece][file][rank][x]<file><rank>[=promotion].
struct SanParts {
  std::optional<ChessPieceType> piece;
  std::optional<int> fromColumn;
  std::optional<int> fromRow;
  int target = 0;
  std::optional<ChessPieceType> promotion;
};

// Works from the end: an optional =X promotion, then target file and rank, an optional x, a piece
// letter, and an optional source file and rank; anything left rejects the token. Example: "Nbxd7"
// is a knight from column 1 to ('8'-'7')*8 + 3 = 11. Piece letters are upper case, so a lower-case
// b is a file.
std::optional<SanParts> parseSan(std::string_view token) {
  SanParts parts;
  if (token.size() >= 2 && token[token.size() - 2] == '=') {
    const auto promotion = pieceFromLetter(token.back());
    if (!promotion || *promotion == ChessPieceType::king) return std::nullopt;
    parts.promotion = promotion;
    token.remove_suffix(2);
  }
  if (token.size() < 2 || !isFile(token[token.size() - 2]) || !isRank(token.back())) {
    return std::nullopt;
  }
  parts.target = ('8' - token.back()) * 8 + (token[token.size() - 2] - 'a');
  token.remove_suffix(2);
  if (!token.empty() && token.back() == 'x') token.remove_suffix(1);
  if (!token.empty()) {
    if (const auto piece = pieceFromLetter(token.front())) {
      parts.piece = piece;
      token.remove_prefix(1);
    }
  }
  if (!token.empty() && isFile(token.front())) {
    parts.fromColumn = token.front() - 'a';
    token.remove_prefix(1);
  }
  if (!token.empty() && isRank(token.front())) {
    parts.fromRow = '8' - token.front();
    token.remove_prefix(1);
  }
  if (!token.empty()) return std::nullopt;
  return parts;
}

// A default Resolved means an illegal move, which the bare `return {}` calls rely on.
struct Resolved {
  std::optional<Move> move;
  MoveListImportIssue issue = MoveListImportIssue::illegalMove;
};

// Runs full legal generation for the piece, so the board is pushed and popped once per target.
bool hasTarget(ChessBoard& board, const ChessPiece& piece, int target) {
  const std::vector<int> targets = board.movesForPiece(piece, true);
  return std::ranges::find(targets, target) != targets.end();
}

// A castle is the king moving onto its own rook on the king's row, column 7 for O-O and column 0
// for O-O-O, and only if that move is among the king's legal targets. The rook list is copied
// because legality tests reorder the board's lists.
Resolved resolveCastle(ChessBoard& board, Player side, bool queenSide) {
  const ChessPiecePtr king = board.kingOf(side);
  if (!king) return {};
  const int row = tileToRow(king->tile);
  const int column = queenSide ? 0 : 7;
  const std::vector<ChessPiecePtr> rooks = board.rooksOf(side);
  for (const ChessPiecePtr& rook : rooks) {
    if (rook->tile != row * 8 + column) continue;
    if (!hasTarget(board, *king, rook->tile)) return {};
    return {Move{king->tile, rook->tile, ChessPieceType::promotion}, {}};
  }
  return {};
}

Resolved resolveToken(ChessBoard& board, Player side, std::string_view token) {
  // Check and annotation marks are stripped first, so "Nf3+!" reads as "Nf3"; castling accepts
  // both the letter O and the digit 0.
  while (!token.empty() && (token.back() == '+' || token.back() == '#' || token.back() == '!' ||
                            token.back() == '?')) {
    token.remove_suffix(1);
  }
  if (token == "O-O" || token == "0-0") return resolveCastle(board, side, false);
  if (token == "O-O-O" || token == "0-0-0") return resolveCastle(board, side, true);

  const std::optional<SanParts> parts = parseSan(token);
  if (!parts) return {std::nullopt, MoveListImportIssue::unreadableMove};
  const ChessPieceType type = parts->piece.value_or(ChessPieceType::pawn);

  // Legality tests reorder the piece lists: walk a snapshot.
  const std::vector<ChessPiecePtr> pieces = board.piecesOf(side);
  std::vector<ChessPiecePtr> candidates;
  for (const ChessPiecePtr& piece : pieces) {
    if (piece->type != type) continue;
    if (parts->fromColumn && tileToCol(piece->tile) != *parts->fromColumn) continue;
    if (parts->fromRow && tileToRow(piece->tile) != *parts->fromRow) continue;
    if (hasTarget(board, *piece, parts->target)) candidates.push_back(piece);
  }
  // Source hints narrow the pieces of the named type. No match is illegal and two or more are
  // ambiguous, so a missing disambiguator is never guessed.
  if (candidates.empty()) return {std::nullopt, MoveListImportIssue::illegalMove};
  if (candidates.size() > 1) return {std::nullopt, MoveListImportIssue::ambiguousMove};

  ChessPieceType promotion = ChessPieceType::promotion;
  const int lastRow = side == Player::player1 ? 0 : 7;
  // Only a pawn reaching its far row promotes, to queen when no =X was given; a promotion suffix
  // on any other move is ignored.
  if (type == ChessPieceType::pawn && tileToRow(parts->target) == lastRow) {
    promotion = parts->promotion.value_or(ChessPieceType::queen);
  }
  return {Move{candidates.front()->tile, parts->target, promotion}, {}};
}

MoveListImportResult failure(MoveListImportIssue issue) {
  MoveListImportResult result;
  result.issue = issue;
  return result;
}

MoveListImportResult success(std::vector<Move> moves, std::optional<CustomGameSetup> setup,
                             const Header& header) {
  MoveListImportResult result;
  result.moves = std::move(moves);
  result.setup = std::move(setup);
  result.playerCount = header.playerCount;
  result.aiDifficulty = header.aiDifficulty;
  result.timeLimit = header.timeLimit;
  result.player1TimeLeftMs = header.player1Ms;
  result.player2TimeLeftMs = header.player2Ms;
  if (header.viewingMove) {
    // A viewing move past the end is clamped: 99 with 40 moves gives 40, and a negative value
    // gives 0.
    result.viewingMove = std::clamp(*header.viewingMove, 0, static_cast<int>(result.moves.size()));
  }
  result.hasResult = header.result.has_value();
  result.isDrawResult = header.result == "1/2-1/2";
  result.endReason = header.endReason;
  if (header.result == "1-0") result.winner = Player::player1;
  if (header.result == "0-1") result.winner = Player::player2;
  return result;
}

}  // namespace

// Only text with no whitespace at all counts as form encoded, and then every '+' becomes a blank:
// "1.+e4+e5" becomes "1. e4 e5", while "1. e4 Nf3+" keeps its check mark.
std::string undoFormSpaceEncoding(std::string_view text) {
  std::string result(text);
  const bool blank = std::ranges::any_of(text, isSpace);
  if (!blank && text.find('+') != std::string_view::npos) std::ranges::replace(result, '+', ' ');
  return result;
}

// Needs a "1." at the start or after whitespace, with some non-blank character later; the "1."
// inside "11." does not count.
bool looksLikeMoveList(std::string_view text) {
  for (std::size_t at = text.find("1."); at != std::string_view::npos;
       at = text.find("1.", at + 1)) {
    if (at > 0 && !isSpace(text[at - 1])) continue;
    std::size_t next = at + 2;
    while (next < text.size() && isSpace(text[next])) ++next;
    if (next < text.size()) return true;
  }
  return false;
}

bool looksLikeSharedGame(std::string_view text) {
  const std::string decoded = undoFormSpaceEncoding(text);
  return looksLikeMoveList(decoded) || decoded.find(snapshotMarker) != std::string::npos;
}

MoveListImportResult importMoveList(std::string_view pasted, std::size_t maxPlies) {
  const std::string text = undoFormSpaceEncoding(pasted);
  const Header header = parseHeader(text);
  const std::vector<std::string> tokens = moveTokens(text);
  // The limit is checked on the token count before any board work.
  if (tokens.size() > maxPlies) return failure(MoveListImportIssue::tooManyMoves);

  // With no move tokens only a snapshot is accepted, taking its start FEN, or else its current
  // FEN, as the setup.
  if (tokens.empty()) {
    if (text.find(snapshotMarker) == std::string::npos) {
      return failure(MoveListImportIssue::noMoves);
    }
    const std::optional<std::string>& fen = header.startFen ? header.startFen : header.currentFen;
    std::optional<CustomGameSetup> setup;
    if (fen) {
      setup = importPositionFen(*fen).setup;
      if (!setup) return failure(MoveListImportIssue::unreadableStartFen);
    } else if (header.customSetup) {
      return failure(MoveListImportIssue::customSetupUnsupported);
    }
    return success({}, std::move(setup), header);
  }

  // With moves only the start FEN is used, since the moves replay from it; a custom setup with no
  // start FEN is refused.
  std::optional<CustomGameSetup> setup;
  if (header.startFen) {
    setup = importPositionFen(*header.startFen).setup;
    if (!setup) return failure(MoveListImportIssue::unreadableStartFen);
  } else if (header.customSetup) {
    return failure(MoveListImportIssue::customSetupUnsupported);
  }

  ChessBoard board = setup ? ChessBoard::fromSetup(*setup) : ChessBoard();
  Player side = setup ? setup->sideToMove : Player::player1;
  // seen counts each repetition key, and mostRepetitions is the highest count any position has
  // reached, the start included. The draw test runs before the first token, so a start position
  // already drawn rejects every move.
  std::map<std::string, std::int64_t> seen;
  std::int64_t mostRepetitions = ++seen[repetitionKey(board, side)];
  std::int64_t halfmoveClock = 0;
  std::optional<GameEndReason> draw = automaticDrawReason(board, mostRepetitions, halfmoveClock);
  std::vector<Move> moves;
  for (const std::string& token : tokens) {
    // After an automatic draw the game is over: no move is legal, as after a mate.
    const Resolved resolved =
        draw ? Resolved{std::nullopt, MoveListImportIssue::illegalMove}
             : resolveToken(board, side, token);
    if (!resolved.move) {
      MoveListImportResult result = failure(resolved.issue);
      result.failingToken = token;
      // A failure on the fourth token, after three moves, reports move 3 / 2 + 1 = 2.
      result.moveNumber = static_cast<int>(moves.size() / 2) + 1;
      return result;
    }
    board.push(*resolved.move, false, resolved.move->promotionType);
    moves.push_back(*resolved.move);
    side = oppositePlayer(side);
    mostRepetitions = std::max(mostRepetitions, ++seen[repetitionKey(board, side)]);
    // The clock counts plies since the last move that resetsHalfmoveClock accepts, read from the
    // move just pushed.
    halfmoveClock = resetsHalfmoveClock(board.moveStack.back()) ? 0 : halfmoveClock + 1;
    draw = automaticDrawReason(board, mostRepetitions, halfmoveClock);
  }
  MoveListImportResult result = success(std::move(moves), std::move(setup), header);
  // A draw reached in the replay is recorded only when the header gave no result of its own.
  if (draw && !result.hasResult) {
    result.hasResult = true;
    result.isDrawResult = true;
    result.endReason = *draw;
  }
  return result;
}

}  // namespace zorvathan
