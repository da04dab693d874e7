#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "rules/custom_game_setup.h"

namespace zorvathan {

// Stored by index: keep the order.
enum class FenImportIssue : std::uint8_t {
  empty,
  malformedPlacement,
  malformedSideToMove,
  kingCount,
  opponentInCheck,
  // Move counters that are not small whole numbers (or a move number below 1), or more than
  // eight fields.
  malformedFields,
};

// Exactly one of the two is present.
struct FenImportResult {
  std::optional<CustomGameSetup> setup;
  std::optional<FenImportIssue> issue;
};

// Reads pasted text (a FEN or a shared link holding one) and reports what is wrong with it.
FenImportResult importPositionFen(std::string_view text);

// The plain reader for text this system or the game server wrote: fields 1, 2 and 7, every
// piece unmoved. A placement that does not fit the board (more than eight ranks, or a rank of
// more than eight squares) gives none instead of pieces off the board or on top of others.
std::optional<CustomGameSetup> parseFenToCustomSetup(std::string_view text);

// The FEN inside a "#fen=" link fragment, URI-decoded; none without one or when it does not
// decode.
std::optional<std::string> sharedLinkFen(std::string_view text);

// New setups over the same pieces and side to move, with new side flags and profile.
CustomGameSetup withMaterialInferredSideProfiles(const CustomGameSetup& setup);
CustomGameSetup withFormationSideProfiles(const CustomGameSetup& setup);
CustomGameSetup withEtudeRules(const CustomGameSetup& setup, bool player2PlaysVariant,
                               bool player1PlaysVariant);

}  // namespace zorvathan
