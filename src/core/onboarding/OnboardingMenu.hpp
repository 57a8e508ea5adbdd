#pragma once

#include <optional>
#include <string>

namespace kestrova::OnboardingMenu {

/// The status menu's Accessibility line: only while the process is not trusted.
std::optional<std::string> accessibilityLine(bool trusted);

} // namespace kestrova::OnboardingMenu
