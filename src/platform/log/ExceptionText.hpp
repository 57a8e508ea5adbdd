#pragma once

// What a caught exception says, for a report of a failure that must not travel further.

#include <exception>
#include <string>

namespace kestrova::platform {

/// The exception's `what()`, or a plain description when it is not a `std::exception`.
std::string exceptionText(const std::exception_ptr& failure);

} // namespace kestrova::platform
