// A UCI front-end to the engine for chess GUIs, match tools and referees.
#include <iostream>
#include <string>

#include "uci.h"

int main() {
  std::ios::sync_with_stdio(false);
  zorvathan::engine::uci::Session session(std::cout);
  for (std::string line; std::getline(std::cin, line);)
    if (!session.handle(line)) return 0;
  session.finish();
  return 0;
}
