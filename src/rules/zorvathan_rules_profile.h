#pragma once

#include <cstdint>

namespace zorvathan {

// Stored and sent to the native engine by index: keep the order.
enum class ZorvathanRulesProfile : std::uint8_t { autoDetect, standard, variant };

}  // namespace zorvathan
