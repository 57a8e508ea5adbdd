#pragma once

#include "platform/ax/AXError.hpp"

#include <exception>

namespace kestrova {

/// A failed Accessibility read: the call's own code, or -25204 when a walk's budget is spent and
/// -25200 when an element is wider than a walk allows or a batched answer is malformed. Thrown
/// inside the Accessibility layer only; its readers turn it into an outcome.
struct AXFailure : std::exception {
    explicit AXFailure(platform::AXError code) : code(code) {}
    const char* what() const noexcept override { return "Accessibility call failed"; }

    platform::AXError code;
};

} // namespace kestrova
