/*
 * Guards the JSON parser against deep nesting. A single linear scan tracks bracket depth outside
 * string literals and rejects the text before the recursive parser ever sees it.
 */
#include "core/platform/bounded_json.h"

namespace zorvathan {

bool jsonNestsDeeperThan(std::string_view text, int maxDepth) {
  int depth = 0;
  bool inString = false;
  bool escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    switch (c) {
      case '"': inString = true; break;
      case '[':
      case '{':
        // Stops at the first level past the limit: with maxDepth 64, the 65th unclosed opening
        // bracket ends the scan.
        if (++depth > maxDepth) return true;
        break;
      case ']':
      case '}':
        // Stray closers never push the depth below zero.
        if (depth > 0) --depth;
        break;
      default: break;
    }
  }
  return false;
}

nlohmann::ordered_json parseBoundedJson(std::string_view text) {
  if (jsonNestsDeeperThan(text)) {
    return nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
  }
  return nlohmann::ordered_json::parse(text, nullptr, /*allow_exceptions=*/false);
}

}  // namespace zorvathan
