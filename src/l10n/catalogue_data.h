#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include <Qt>

namespace zorvathan {
class AppLocalizations;
}

// The compiled-in form of the message files, as the catalogue generator writes it. Only the
// localization code reads these tables; everything else goes through AppLocalizations.
namespace zorvathan::l10n_detail {

// A literal followed by one argument, or by nothing when `argument` is negative.
struct TemplatePart {
  std::u16string_view literal;
  int argument;
};

// The parts of one operation's text, as a range of the language's part table.
struct OperationTemplate {
  std::uint16_t firstPart;
  std::uint16_t partCount;
};

struct Catalogue {
  std::u16string_view code;
  const std::u16string_view* texts;  // indexed by MessageKey
  const TemplatePart* parts;
  const OperationTemplate* operations;  // indexed by OperationKey
};

inline constexpr std::size_t compiledLanguageCount = 11;

// One entry per supported language, in the order the build lists them.
extern const std::array<const Catalogue*, compiledLanguageCount> compiledCatalogues;

}  // namespace zorvathan::l10n_detail

namespace zorvathan {

// The one way to make an AppLocalizations; the lookup uses it.
AppLocalizations makeAppLocalizations(const l10n_detail::Catalogue& catalogue,
                                      Qt::LayoutDirection direction);

}  // namespace zorvathan
