#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "core/online/api_error_code.h"

namespace zorvathan {

// The game server answered a request with an error. The message is readable English for the
// user; the code lets callers pick a localized text or react to a specific refusal.
class BackendApiException : public std::runtime_error {
 public:
  BackendApiException(const std::string& message, std::optional<int> statusCode, ApiErrorCode code,
                      std::optional<std::string> traceId = std::nullopt)
      : std::runtime_error(message),
        statusCode(statusCode),
        code(code),
        traceId(std::move(traceId)) {}

  // None when the application raised it itself.
  std::optional<int> statusCode;
  ApiErrorCode code;
  std::optional<std::string> traceId;
};

}  // namespace zorvathan
