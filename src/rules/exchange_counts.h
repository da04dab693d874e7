#pragma once

namespace zorvathan {

// How many pieces of each side bear on a piece's tile: the other side's as attackers, its own
// as defenders.
struct ExchangeCounts {
  int attackers = 0;
  int defenders = 0;

  bool operator==(const ExchangeCounts&) const = default;
};

}  // namespace zorvathan
