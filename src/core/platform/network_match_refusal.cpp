/*
 * Builds the refusal's message from its cause: a std::exception gives its what() text, any other
 * thrown value gives "unknown error", and no cause gives "request refused".
 */
#include "core/platform/network_match_refusal.h"

#include <string>
#include <utility>

namespace zorvathan {

namespace {

std::string textOf(const std::exception_ptr& cause) {
  if (!cause) return "request refused";
  try {
    std::rethrow_exception(cause);
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace

NetworkMatchRefusal::NetworkMatchRefusal(Reason reason, std::exception_ptr cause)
    : std::runtime_error(textOf(cause)), reason(reason), cause(std::move(cause)) {}

}  // namespace zorvathan
