// A UCI front-end to the engine for chess GUIs, match tools and referees.
#include <iostream>

#include "uci.h"

int main() {
  std::ios::sync_with_stdio(false);
  zorvathan::engine::uci::serve(std::cin, std::cout);
  return 0;
}
