#pragma once

#include "core/keys/BindingRefusal.hpp"

#include <string>

namespace kestrova {

/// The sentence the Settings window shows when a key or a chord is refused.
std::string message(const BindingRefusal& refusal);

} // namespace kestrova
