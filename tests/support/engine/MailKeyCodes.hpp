#pragma once

#include <cstdint>

namespace kestrova::fixtures {

/// Mac virtual key codes of the keys the tests type.
namespace keyCode {
inline constexpr std::uint16_t a = 0;
inline constexpr std::uint16_t g = 5;
inline constexpr std::uint16_t z = 6;
inline constexpr std::uint16_t v = 9;
inline constexpr std::uint16_t b = 11;
inline constexpr std::uint16_t e = 14;
inline constexpr std::uint16_t r = 15;
inline constexpr std::uint16_t one = 18;
inline constexpr std::uint16_t u = 32;
inline constexpr std::uint16_t i = 34;
inline constexpr std::uint16_t returnKey = 36;
inline constexpr std::uint16_t j = 38;
inline constexpr std::uint16_t k = 40;
inline constexpr std::uint16_t semicolon = 41;
} // namespace keyCode

} // namespace kestrova::fixtures
