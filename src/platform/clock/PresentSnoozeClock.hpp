#pragma once

#include "core/snooze/SnoozeClock.hpp"
#include "platform/clock/Clock.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace kestrova::platform {

/// One environment variable's value; none when it is unset.
using EnvironmentVariable = std::function<std::optional<std::string>(const char* name)>;

/// The process environment.
std::optional<std::string> processEnvironmentVariable(const char* name);

/// The locale of the first of LC_ALL, LC_TIME and LANG that is set and not empty, without its
/// encoding or modifier; C, POSIX, none or a name ICU cannot read give en_US.
icu::Locale environmentTimeLocale(const EnvironmentVariable& variable);
/// The zone TZ names (a leading ':' dropped), or the machine's zone when TZ is unset, empty,
/// unknown, or names a zone that its own name reads otherwise.
std::unique_ptr<icu::TimeZone> environmentTimeZone(const EnvironmentVariable& variable);

/// The snooze clock of the present moment: `clock`'s time with the environment's zone and locale.
SnoozeClock presentSnoozeClock(const Clock& clock,
                               const EnvironmentVariable& variable = processEnvironmentVariable);

} // namespace kestrova::platform
