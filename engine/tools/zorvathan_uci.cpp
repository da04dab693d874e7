// A UCI front-end to the engine for match tools and referees.
#include <iostream>
#include <string>

#include "uci.h"

int main() {
  std::ios::sync_with_stdio(false);
  zorvathan::engine::uci::Session session;
  for (std::string line; std::getline(std::cin, line);)
    if (!session.handle(line, std::cout)) break;
  return 0;
}
