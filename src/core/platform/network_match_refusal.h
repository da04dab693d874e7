#pragma once

#include <exception>
#include <stdexcept>

namespace zorvathan {

// The other side of a LAN or online match did not take a request. Each peer turns its
// transport's failures into this one type, so that the game reacts to the reason alone.
class NetworkMatchRefusal : public std::runtime_error {
 public:
  enum class Reason {
    // The request did not reach the other side, or its answer never came.
    notDelivered,
    // The other side answered and refused it.
    refused,
    // Refused because the local player's time ran out there; the other side ends the game.
    clockExpired,
  };

  // Reads as the cause, so that the error log keeps the transport's own words.
  NetworkMatchRefusal(Reason reason, std::exception_ptr cause);

  Reason reason;
  // The transport's failure, for texts that tell the user what went wrong.
  std::exception_ptr cause;
};

}  // namespace zorvathan
