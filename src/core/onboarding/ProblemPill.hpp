#pragma once

#include "core/reports/SelfCheck.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace kestrova {

/// What the problem pill over Mail says is wrong.
struct ProblemPill {
    struct SelfCheckFailed {
        /// How many Commands the self-check turned off.
        std::int64_t commandsOff = 0;
        bool operator==(const SelfCheckFailed&) const = default;
    };
    struct AccessibilityLost {
        bool operator==(const AccessibilityLost&) const = default;
    };

    std::variant<SelfCheckFailed, AccessibilityLost> value;

    static ProblemPill selfCheckFailed(std::int64_t commandsOff) { return {SelfCheckFailed{commandsOff}}; }
    static ProblemPill accessibilityLost() { return {AccessibilityLost{}}; }

    /// The problem to show, only once onboarding is finished and while Mail is in front. A lost
    /// Accessibility permission wins over Commands the self-check turned off.
    static std::optional<ProblemPill> choose(bool accessibilityTrusted,
                                             const std::optional<SelfCheckReport>& selfCheck,
                                             bool onboardingFinished, bool mailIsFrontmost);

    std::string message() const;
    /// The title of the pill's button, when it has one.
    std::optional<std::string> actionTitle() const;

    bool operator==(const ProblemPill&) const = default;
};

} // namespace kestrova
