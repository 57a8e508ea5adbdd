#pragma once

#include <cstdint>

namespace kestrova::platform {

/// A result code of the Accessibility interface, with the platform's values.
using AXError = std::int32_t;

namespace AXErrorCode {
inline constexpr AXError success = 0;
inline constexpr AXError failure = -25200;
inline constexpr AXError illegalArgument = -25201;
inline constexpr AXError invalidUIElement = -25202;
inline constexpr AXError cannotComplete = -25204;
inline constexpr AXError attributeUnsupported = -25205;
inline constexpr AXError actionUnsupported = -25206;
inline constexpr AXError apiDisabled = -25211;
inline constexpr AXError noValue = -25212;
} // namespace AXErrorCode

} // namespace kestrova::platform
