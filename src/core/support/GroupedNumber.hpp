#pragma once

#include <cstdint>
#include <string>
#include <unicode/locid.h>

namespace kestrova {

/// The number with the locale's digits and digit grouping: 20,000 in English, 20.000 in German.
std::string groupedNumber(std::int64_t number, const icu::Locale& locale);

} // namespace kestrova
