#pragma once

// The choice among an application's localisations for a user's preferred languages, as the
// platform makes it for an application bundle, done with ICU's locale matching.

#include <optional>
#include <string>
#include <vector>

namespace kestrova::PreferredLocalization {

/// The localisation that best serves the preferred languages (earlier preferences weigh more),
/// in its own spelling as listed ("en_GB", "zh_Hans", "no"); nothing when none is close enough
/// to any preference. Names are read as language tags with "_" taken as "-"; a name that cannot
/// be read as one is left out.
std::optional<std::string> choose(const std::vector<std::string>& localizations,
                                  const std::vector<std::string>& preferences);

} // namespace kestrova::PreferredLocalization
