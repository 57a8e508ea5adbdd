#pragma once

#include <optional>
#include <string>

/// The Behavior pane's hint about Mail's Remind Me behaviour, which newer Mail versions offer.
namespace kestrova::RemindMeHint {

/// Nothing before macOS 27.
std::optional<std::string> text(int macOSMajorVersion);

} // namespace kestrova::RemindMeHint
