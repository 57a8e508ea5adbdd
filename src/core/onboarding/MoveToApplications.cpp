/*
 * Decides from path prefixes and substrings alone, without touching the file system.
 */
#include "core/onboarding/MoveToApplications.hpp"

#include <string>

namespace kestrova::MoveToApplications {

bool shouldOffer(std::string_view bundlePath, std::string_view homeDirectory) {
    // The trailing slash makes the prefix match whole folder names, so "/ApplicationsOld/" below
    // the home folder does not count.
    const std::string homeApplications = std::string(homeDirectory) + "/Applications/";
    return !bundlePath.starts_with("/Applications/") && !bundlePath.starts_with(homeApplications) &&
           bundlePath.find("/DerivedData/") == std::string_view::npos &&
           bundlePath.find("/build/") == std::string_view::npos;
}

} // namespace kestrova::MoveToApplications
