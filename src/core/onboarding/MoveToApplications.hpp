#pragma once

#include <string_view>

namespace kestrova::MoveToApplications {

/// Whether to offer moving the bundle into an Applications folder: not when it already lies below
/// one, nor when it runs from a build folder. Plain, case-sensitive tests of the paths as given;
/// `homeDirectory` has no trailing slash.
bool shouldOffer(std::string_view bundlePath, std::string_view homeDirectory);

} // namespace kestrova::MoveToApplications
