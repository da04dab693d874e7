/*
 * Reads and writes an extended FEN: the six usual fields, plus field 7 with V/v flags for sides
 * that start as variant armies, plus field 8 listing the unmoved pawns of those sides.
 * importPositionFen checks pasted text strictly, taking it from a "#fen=" link when one is
 * present. It rejoins the fields with single blanks for parseFenToCustomSetup, then
 * applyMoveHistory rebuilds move counts from the castling field and the pawn squares.
 * ChessBoard::toFen writes the same layout back. The with... functions replace a setup's side
 * flags and profile, and withEtudeRules also resets move history.
 */
#include "rules/extended_fen.h"

#include <algorithm>
#include <bitset>
#include <cctype>

#include "rules/chess_board.h"
#include "rules/tile_geometry.h"

namespace zorvathan {

namespace {

bool isBlank(char c) {
  // Blank means a space or one of the ASCII controls tab through carriage return.
  return c == ' ' || (c >= '\t' && c <= '\r');
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Every piece between separators, empty ones included.
std::vector<std::string_view> splitAt(std::string_view text, char separator) {
  // Consecutive separators give empty parts: "a//b" splits into "a", "", "b". Even empty text
  // yields one part, so parts[0] always exists.
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

// Runs of blanks collapse, and leading or trailing blanks make no empty parts: " a \t b " gives
// "a" and "b".
std::vector<std::string_view> splitAtBlankRuns(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && isBlank(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !isBlank(text[i])) ++i;
    if (i > start) parts.push_back(text.substr(start, i - start));
  }
  return parts;
}

// A move counter: digits only and at most a million, so that no reader of the text overflows.
std::optional<std::uint32_t> moveCounter(std::string_view field) {
  // At most seven digits keeps the running value below 10^7, well within uint32, before the
  // million cap is applied.
  if (field.empty() || field.size() > 7) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : field) {
    if (!isDigit(c)) return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (value > 1000000) return std::nullopt;
  return value;
}

// The move counters (fields 5 and 6), and nothing after the eighth field. The other fields are
// read leniently where they are used.
bool trailingFieldsReadable(const std::vector<std::string_view>& fields) {
  if (fields.size() > 8) return false;
  if (fields.size() >= 5 && !moveCounter(fields[4])) return false;
  if (fields.size() >= 6) {
    const std::optional<std::uint32_t> moveNumber = moveCounter(fields[5]);
    // The full-move number must be at least 1, while the halfmove clock in field 5 may be 0.
    if (!moveNumber || *moveNumber < 1) return false;
  }
  return true;
}

char fenLetter(const ChessPiece& piece) {
  // Starts as a pawn so the letter is set for any value the switch does not name.
  char letter = 'p';
  switch (piece.type) {
    case ChessPieceType::pawn: letter = 'p'; break;
    case ChessPieceType::rook: letter = 'r'; break;
    case ChessPieceType::knight: letter = 'n'; break;
    case ChessPieceType::bishop: letter = 'b'; break;
    case ChessPieceType::king: letter = 'k'; break;
    case ChessPieceType::queen: letter = 'q'; break;
    case ChessPieceType::archbishop: letter = 'a'; break;
    case ChessPieceType::chancellor: letter = 'c'; break;
    case ChessPieceType::amazon: letter = 'z'; break;
    // A pawn waiting for its promotion choice is still that pawn on the last row.
    case ChessPieceType::promotion: letter = 'p'; break;
  }
  // Player1's letters are upper case and player2's lower case.
  return piece.player == Player::player1 ? static_cast<char>(std::toupper(letter)) : letter;
}

std::optional<int> squareToTile(std::string_view square) {
  if (square.size() != 2) return std::nullopt;
  // For "e4": col 4, row 8 - 4 = 4, tile 36. A file or rank outside the board gives a row or
  // column that isOnBoard rejects.
  const int col = square[0] - 'a';
  const int row = 8 - (square[1] - '0');
  if (!isOnBoard(row, col)) return std::nullopt;
  return row * 8 + col;
}

// Field 8: consecutive two-character squares; a last odd character is dropped.
std::bitset<64> pawnSquaresFromField(std::optional<std::string_view> field) {
  std::bitset<64> squares;
  if (!field || *field == "-") return squares;
  // For "e2e4f", e2 and e4 are read and the lone "f" is ignored. An unreadable pair is skipped
  // rather than failing the field.
  for (std::size_t i = 0; i + 2 <= field->size(); i += 2) {
    if (auto tile = squareToTile(field->substr(i, 2))) squares.set(static_cast<std::size_t>(*tile));
  }
  return squares;
}

bool hasOnlyClassicPieces(const CustomGameSetup& setup, Player player) {
  return std::ranges::none_of(setup.pieces, [&](const ChessPiecePtr& piece) {
    return piece->player == player &&
           (piece->type == ChessPieceType::archbishop ||
            piece->type == ChessPieceType::chancellor || piece->type == ChessPieceType::amazon);
  });
}

// Sets every piece's move count to 0 (unmoved) or 1 (moved) from the castling rights and the
// unmoved pawns of the variant sides.
void applyMoveHistory(const CustomGameSetup& setup, std::string_view castling,
                      const std::bitset<64>& pawnSquares) {
  // "-" becomes empty, so no castling letter is found.
  if (castling == "-") castling = {};
  const auto has = [&](char c) { return castling.find(c) != std::string_view::npos; };
  std::bitset<64> rookTiles;
  // Rook corners under row * 8 + col: 63 is h1 and 56 is a1 for player1; 7 is h8 and 0 is a8 for
  // player2.
  if (has('K')) rookTiles.set(63);
  if (has('Q')) rookTiles.set(56);
  if (has('k')) rookTiles.set(7);
  if (has('q')) rookTiles.set(0);
  const bool player1KeepsCastling = has('K') || has('Q');
  const bool player2KeepsCastling = has('k') || has('q');

  // An explicit side flag decides. Without one, a side is variant only under a non-standard
  // profile and when it holds an archbishop, chancellor or amazon.
  const auto isVariantSide = [&](Player player) {
    const std::optional<bool>& flag =
        player == Player::player1 ? setup.whiteOrthodoxStart : setup.blackOrthodoxStart;
    if (flag) return !*flag;
    return setup.rulesProfile != ZorvathanRulesProfile::standard &&
           !hasOnlyClassicPieces(setup, player);
  };
  const bool player1Variant = isVariantSide(Player::player1);
  const bool player2Variant = isVariantSide(Player::player2);

  for (const ChessPiecePtr& piece : setup.pieces) {
    const bool isPlayer1 = piece->player == Player::player1;
    const auto tile = static_cast<std::size_t>(piece->tile);
    bool unmoved = false;
    switch (piece->type) {
      case ChessPieceType::king:
        // A king is unmoved only on its home tile (60 or 4) and only while its side keeps at least
        // one castling letter.
        unmoved = isPlayer1 ? player1KeepsCastling && piece->tile == 60
                            : player2KeepsCastling && piece->tile == 4;
        break;
      case ChessPieceType::rook: unmoved = rookTiles.test(tile); break;
      case ChessPieceType::pawn:
        // A variant side's pawns are unmoved only where field 8 lists them. An orthodox side's
        // pawns are unmoved exactly on their second rank: row 6 for player1, row 1 for player2.
        if (isPlayer1 ? player1Variant : player2Variant) {
          unmoved = pawnSquares.test(tile);
        } else {
          unmoved = tileToRow(piece->tile) == (isPlayer1 ? 6 : 1);
        }
        break;
      // Every other piece type gets move count 1, because the text carries no history for it.
      default: break;
    }
    piece->moveCount = unmoved ? 0 : 1;
  }
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int length = 0;
    std::uint32_t codePoint = 0;
    // One ASCII byte is a whole character.
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      codePoint = lead & 0x07;
    } else {
      return false;
    }
    // A sequence cut short by the end of the text fails.
    if (i + length > text.size()) return false;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Refuses overlong forms (a character encoded in more bytes than it needs), values above
    // 0x10FFFF and the surrogate range.
    const std::uint32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (codePoint < smallest || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

// Percent escapes to UTF-8; a "+" stays a "+".
std::optional<std::string> decodeUriComponent(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded.push_back(text[i]);
      continue;
    }
    // A "%" needs two characters after it, so a trailing "%4" gives none.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hexValue(text[i + 1]);
    const int low = hexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    // For example, "%41" becomes 'A'. Multi-byte escapes are checked together once the whole text
    // is decoded.
    decoded.push_back(static_cast<char>(high * 16 + low));
    i += 2;
  }
  if (!isValidUtf8(decoded)) return std::nullopt;
  return decoded;
}

}  // namespace

std::string ChessBoard::toFen(Player sideToMove) const {
  std::string fen;
  // Row 0 is written first, and it holds the squares named with rank 8.
  for (int row = 0; row < 8; ++row) {
    int empty = 0;
    for (int col = 0; col < 8; ++col) {
      const ChessPiecePtr& piece = tiles[row * 8 + col];
      if (!piece) {
        ++empty;
        continue;
      }
      // A run of empty tiles is written as one digit before the next piece or the row's end.
      if (empty > 0) fen.push_back(static_cast<char>('0' + empty));
      empty = 0;
      fen.push_back(fenLetter(*piece));
    }
    if (empty > 0) fen.push_back(static_cast<char>('0' + empty));
    if (row < 7) fen.push_back('/');
  }
  fen += sideToMove == Player::player1 ? " w " : " b ";

  // A castling letter needs castling allowed for that player, an unmoved king on its home tile and
  // an unmoved rook on the matching corner.
  const auto unmovedKingOn = [&](Player player, int tile) {
    const ChessPiecePtr& king = kingOf(player);
    return king && king->moveCount == 0 && king->tile == tile;
  };
  const auto unmovedRookOn = [&](Player player, int tile) {
    return std::ranges::any_of(rooksOf(player), [&](const ChessPiecePtr& rook) {
      return rook->tile == tile && rook->moveCount == 0;
    });
  };
  const auto right = [&](Player player, int kingTile, int rookTile) {
    return castlingAllowedForPlayer(player) && unmovedKingOn(player, kingTile) &&
           unmovedRookOn(player, rookTile);
  };
  std::string castling;
  if (right(Player::player1, 60, 63)) castling += 'K';
  if (right(Player::player1, 60, 56)) castling += 'Q';
  if (right(Player::player2, 4, 7)) castling += 'k';
  if (right(Player::player2, 4, 0)) castling += 'q';
  fen += castling.empty() ? "-" : castling;

  fen += ' ';
  if (enPassantPawn && enPassantPawn->type == ChessPieceType::pawn) {
    // The square the pawn passed: a player1 pawn on 36 (e4) gives 44 (e3).
    fen += squareName(enPassantPawn->tile + (enPassantPawn->player == Player::player1 ? 8 : -8));
  } else {
    fen += '-';
  }
  // Full-move number from plies: plyCount 0 or 1 gives 1, and 2 gives 2.
  fen += ' ' + std::to_string(halfmoveClock) + ' ' + std::to_string(plyCount / 2 + 1);

  std::string variantSides;
  if (!player1OrthodoxStart) variantSides += 'V';
  if (!player2OrthodoxStart) variantSides += 'v';
  fen += ' ';
  fen += variantSides.empty() ? "-" : variantSides;
  // Field 8 is written only when some side is variant. It lists that side's unmoved pawns in tile
  // order, starting at a8.
  if (!variantSides.empty()) {
    std::string pawnSquares;
    for (int tile = 0; tile < 64; ++tile) {
      const ChessPiecePtr& piece = tiles[tile];
      if (piece && piece->type == ChessPieceType::pawn && piece->moveCount == 0 &&
          !orthodoxStartOf(piece->player)) {
        pawnSquares += squareName(tile);
      }
    }
    fen += ' ';
    fen += pawnSquares.empty() ? "-" : pawnSquares;
  }
  return fen;
}

std::optional<CustomGameSetup> parseFenToCustomSetup(std::string_view text) {
  const std::vector<std::string_view> fields = splitAt(text, ' ');
  CustomGameSetup setup;
  // A missing side field means player1; anything other than "w" reads as player2.
  setup.sideToMove = fields.size() < 2 || fields[1] == "w" ? Player::player1 : Player::player2;

  // fields[0] exists even for empty text because splitAt always returns at least one part.
  const std::vector<std::string_view> ranks = splitAt(fields[0], '/');
  if (ranks.size() > 8) return std::nullopt;
  // Ids here start at 1.
  int id = 1;
  for (std::size_t row = 0; row < ranks.size(); ++row) {
    int col = 0;
    for (char c : ranks[row]) {
      if (isDigit(c)) {
        // A digit skips that many columns; "0" skips none.
        col += c - '0';
        if (col > 8) return std::nullopt;
        continue;
      }
      // A piece after the eighth column is refused rather than placed on the next row's tiles.
      if (col >= 8) return std::nullopt;
      const Player player =
          c == std::toupper(static_cast<unsigned char>(c)) ? Player::player1 : Player::player2;
      // A character fenCharToPieceType does not know becomes a pawn.
      const ChessPieceType type = fenCharToPieceType(c).value_or(ChessPieceType::pawn);
      setup.pieces.push_back(std::make_shared<ChessPiece>(
          ChessPiece{id++, type, player, 0, static_cast<int>(row) * 8 + col}));
      ++col;
    }
  }

  // Side flags and profile are set only when field 7 is present and non-empty.
  if (fields.size() >= 7 && !fields[6].empty()) {
    const bool player1Variant = fields[6].find('V') != std::string_view::npos;
    const bool player2Variant = fields[6].find('v') != std::string_view::npos;
    setup.whiteOrthodoxStart = !player1Variant;
    setup.blackOrthodoxStart = !player2Variant;
    setup.rulesProfile = player1Variant || player2Variant ? ZorvathanRulesProfile::variant
                                                          : ZorvathanRulesProfile::standard;
  }
  return setup;
}

FenImportResult importPositionFen(std::string_view text) {
  const std::optional<std::string> linked = sharedLinkFen(text);
  // A link that does not decode falls back to reading the whole text.
  const std::string_view trimmed = trim(linked ? std::string_view(*linked) : text);
  if (trimmed.empty()) return {std::nullopt, FenImportIssue::empty};

  // The text is non-empty after trimming, so there is at least one field.
  const std::vector<std::string_view> fields = splitAtBlankRuns(trimmed);
  const std::vector<std::string_view> ranks = splitAt(fields[0], '/');
  if (ranks.size() != 8) return {std::nullopt, FenImportIssue::malformedPlacement};
  for (std::string_view rank : ranks) {
    int squares = 0;
    for (char c : rank) {
      if (isDigit(c)) {
        // Only digits 1..8 count, and each rank must add up to exactly eight squares.
        if (c < '1' || c > '8') return {std::nullopt, FenImportIssue::malformedPlacement};
        squares += c - '0';
      } else if (fenCharToPieceType(c)) {
        ++squares;
      } else {
        return {std::nullopt, FenImportIssue::malformedPlacement};
      }
    }
    if (squares != 8) return {std::nullopt, FenImportIssue::malformedPlacement};
  }
  // The side field, when present, must be exactly "w" or "b".
  if (fields.size() >= 2 && fields[1] != "w" && fields[1] != "b") {
    return {std::nullopt, FenImportIssue::malformedSideToMove};
  }
  if (!trailingFieldsReadable(fields)) return {std::nullopt, FenImportIssue::malformedFields};

  // The plain reader splits at single blanks: hand it the fields as it expects them, so that
  // extra blanks or tabs between fields cannot shift them.
  std::string normalized;
  for (std::string_view field : fields) {
    if (!normalized.empty()) normalized += ' ';
    normalized += field;
  }
  std::optional<CustomGameSetup> setup = parseFenToCustomSetup(normalized);
  if (!setup) return {std::nullopt, FenImportIssue::malformedPlacement};

  const std::optional<std::string_view> pawnField =
      fields.size() >= 8 ? std::optional<std::string_view>(fields[7]) : std::nullopt;
  // Without field 3, castling reads as "-", so kings and rooks count as moved. Without field 8, no
  // variant-side pawn is unmoved.
  applyMoveHistory(*setup, fields.size() >= 3 ? fields[2] : "-", pawnSquaresFromField(pawnField));
  // With fewer than seven fields no side flags were read, so they are judged from material
  // instead.
  if (fields.size() < 7) setup = withMaterialInferredSideProfiles(*setup);

  for (Player player : {Player::player1, Player::player2}) {
    const auto kings = std::ranges::count_if(setup->pieces, [&](const ChessPiecePtr& piece) {
      return piece->player == player && piece->type == ChessPieceType::king;
    });
    if (kings != 1) return {std::nullopt, FenImportIssue::kingCount};
  }
  const ChessBoard board = ChessBoard::fromSetup(*setup);
  // The side that just moved must not be in check. The side to move may start in check.
  if (board.kingInCheck(oppositePlayer(setup->sideToMove))) {
    return {std::nullopt, FenImportIssue::opponentInCheck};
  }
  return {std::move(setup), std::nullopt};
}

std::optional<std::string> sharedLinkFen(std::string_view text) {
  constexpr std::string_view marker = "#fen=";
  for (std::size_t at = text.find(marker); at != std::string_view::npos;
       at = text.find(marker, at + 1)) {
    const std::size_t start = at + marker.size();
    std::size_t end = start;
    while (end < text.size() && !isBlank(text[end])) ++end;
    if (end > start) return decodeUriComponent(text.substr(start, end - start));
  }
  return std::nullopt;
}

CustomGameSetup withMaterialInferredSideProfiles(const CustomGameSetup& setup) {
  CustomGameSetup result = setup;
  // A side is orthodox here when it has no archbishop, chancellor or amazon.
  result.whiteOrthodoxStart = hasOnlyClassicPieces(setup, Player::player1);
  result.blackOrthodoxStart = hasOnlyClassicPieces(setup, Player::player2);
  result.rulesProfile = *result.whiteOrthodoxStart && *result.blackOrthodoxStart
                            ? ZorvathanRulesProfile::standard
                            : ZorvathanRulesProfile::variant;
  return result;
}

CustomGameSetup withFormationSideProfiles(const CustomGameSetup& setup) {
  CustomGameSetup result = setup;
  // Here the flags come from ChessBoard's judgement of each side's formation rather than from its
  // material.
  result.whiteOrthodoxStart = ChessBoard::isOrthodoxArmyInSetup(setup, Player::player1);
  result.blackOrthodoxStart = ChessBoard::isOrthodoxArmyInSetup(setup, Player::player2);
  result.rulesProfile = *result.whiteOrthodoxStart && *result.blackOrthodoxStart
                            ? ZorvathanRulesProfile::standard
                            : ZorvathanRulesProfile::variant;
  return result;
}

CustomGameSetup withEtudeRules(const CustomGameSetup& setup, bool player2PlaysVariant,
                               bool player1PlaysVariant) {
  CustomGameSetup result = setup;
  // Flags come straight from the arguments. Orthodox sides get both castling letters, and variant
  // sides get none, so their kings and rooks count as moved.
  result.whiteOrthodoxStart = !player1PlaysVariant;
  result.blackOrthodoxStart = !player2PlaysVariant;
  result.rulesProfile = player1PlaysVariant || player2PlaysVariant
                            ? ZorvathanRulesProfile::variant
                            : ZorvathanRulesProfile::standard;
  std::string castling;
  if (!player1PlaysVariant) castling += "KQ";
  if (!player2PlaysVariant) castling += "kq";
  std::bitset<64> pawnSquares;
  // Every pawn is listed, so a variant side's pawns all stay unmoved. An orthodox side's pawns are
  // judged by their rank instead.
  for (const ChessPiecePtr& piece : result.pieces) {
    if (piece->type == ChessPieceType::pawn) pawnSquares.set(static_cast<std::size_t>(piece->tile));
  }
  applyMoveHistory(result, castling.empty() ? "-" : castling, pawnSquares);
  return result;
}

}  // namespace zorvathan
