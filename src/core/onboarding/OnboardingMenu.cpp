/*
 * Turns the trust flag into an optional text, where nothing means no line.
 */
#include "core/onboarding/OnboardingMenu.hpp"

namespace kestrova::OnboardingMenu {

std::optional<std::string> accessibilityLine(bool trusted) {
    if (trusted) {
        return std::nullopt;
    }
    return "Kestrova needs Accessibility";
}

} // namespace kestrova::OnboardingMenu
