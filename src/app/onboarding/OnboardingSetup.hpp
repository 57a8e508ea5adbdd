#pragma once

#include "core/keymap/EffectiveKeymap.hpp"

#include <functional>

namespace kestrova {

/// What the delegate hands the onboarding controller when it makes it.
struct OnboardingSetup {
    /// The keymap in force, read when the tour needs it.
    std::function<EffectiveKeymap()> keymap;
    std::function<void()> startEngine;
    std::function<void()> stopEngine;
};

} // namespace kestrova
