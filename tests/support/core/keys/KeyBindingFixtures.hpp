#pragma once

// Key bindings written as their text form, for tables of test cases.

#include "core/keys/KeyBinding.hpp"

#include <string>
#include <vector>

namespace kestrova {

inline KeyBinding binding(const std::string& text) {
    return KeyBinding::fromText(text).value();
}

inline std::vector<KeyBinding> bindingList(const std::vector<std::string>& texts) {
    std::vector<KeyBinding> result;
    for (const std::string& text : texts) {
        result.push_back(binding(text));
    }
    return result;
}

} // namespace kestrova
