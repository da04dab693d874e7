#pragma once

#include <stdexcept>

namespace zorvathan {

// Raised for an online request that a newer request or leaving the game superseded. It is an
// expected outcome, so the error log ignores it.
class OnlineRequestAbandoned : public std::runtime_error {
 public:
  OnlineRequestAbandoned() : std::runtime_error("online request abandoned") {}
  using std::runtime_error::runtime_error;
};

}  // namespace zorvathan
