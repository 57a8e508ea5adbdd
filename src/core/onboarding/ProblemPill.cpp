/*
 * Chooses at most one problem from the app's current state and words it for the pill. The variant
 * holds which problem it is, and both the message and the button title follow from that alone.
 */
#include "core/onboarding/ProblemPill.hpp"

#include <fmt/format.h>

namespace kestrova {

std::optional<ProblemPill> ProblemPill::choose(bool accessibilityTrusted,
                                               const std::optional<SelfCheckReport>& selfCheck,
                                               bool onboardingFinished, bool mailIsFrontmost) {
    if (!onboardingFinished || !mailIsFrontmost) {
        return std::nullopt;
    }
    if (!accessibilityTrusted) {
        return accessibilityLost();
    }
    // No report counts as no problem, the same as a report with nothing disabled, so the count
    // passed on is at least 1.
    if (selfCheck && !selfCheck->disabled.empty()) {
        return selfCheckFailed(static_cast<std::int64_t>(selfCheck->disabled.size()));
    }
    return std::nullopt;
}

std::string ProblemPill::message() const {
    if (std::holds_alternative<AccessibilityLost>(value)) {
        return "Kestrova keys are off. Accessibility is off.";
    }
    // With AccessibilityLost handled above, SelfCheckFailed is the only alternative left; a third
    // one would make this get throw.
    const std::int64_t commandsOff = std::get<SelfCheckFailed>(value).commandsOff;
    if (commandsOff == 1) {
        return "1 Kestrova Command is off. Mail has changed.";
    }
    return fmt::format("{} Kestrova Commands are off. Mail has changed.", commandsOff);
}

std::optional<std::string> ProblemPill::actionTitle() const {
    if (std::holds_alternative<AccessibilityLost>(value)) {
        return "Turn On";
    }
    return std::nullopt;
}

} // namespace kestrova
