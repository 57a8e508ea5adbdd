#pragma once

#include "core/onboarding/TourStep.hpp"

#include <cstddef>
#include <variant>
#include <vector>

namespace kestrova {

/// What the onboarding coach card shows: one step of the tour, or the closing question about
/// starting at login.
struct CoachContent {
    struct Step {
        /// Always within `steps`.
        std::size_t position = 0;
        std::vector<TourStep> steps;
        bool operator==(const Step&) const = default;
    };
    struct LoginQuestion {
        bool operator==(const LoginQuestion&) const = default;
    };

    std::variant<Step, LoginQuestion> value;

    static CoachContent step(std::size_t position, std::vector<TourStep> steps) {
        return {Step{position, std::move(steps)}};
    }
    static CoachContent loginQuestion() { return {LoginQuestion{}}; }

    bool operator==(const CoachContent&) const = default;
};

} // namespace kestrova
