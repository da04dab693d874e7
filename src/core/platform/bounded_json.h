#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>

// No Qt here: the state-map readers use it and are fuzzed on their own.
namespace zorvathan {

// How deep stored and received JSON may nest. Copying, comparing and writing a value recurse
// once per level, so a row nested hundreds of thousands of levels deep would overflow the stack
// long after it parsed; nothing this application writes goes past a dozen.
inline constexpr int maxJsonDepth = 64;

// Whether arrays and objects in the text nest deeper than `maxDepth` (brackets inside strings do
// not count). A cheap scan meant to run before the parser.
bool jsonNestsDeeperThan(std::string_view text, int maxDepth = maxJsonDepth);

// Parses text read from a file, a database or the network. Text that is not JSON, that nests
// deeper than maxJsonDepth or that holds a number no double can carry gives a discarded value
// (`is_discarded()`); nothing throws.
nlohmann::ordered_json parseBoundedJson(std::string_view text);

}  // namespace zorvathan
