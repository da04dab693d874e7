#pragma once

#include <exception>

namespace zorvathan {

// A failed request of an online match as the match sees it: the game server's answer or a
// transport failure becomes a NetworkMatchRefusal; a superseded request stays what it is.
std::exception_ptr onlineMatchFailure(std::exception_ptr failure);

}  // namespace zorvathan
