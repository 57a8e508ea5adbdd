#pragma once

#include <cstdint>
#include <optional>
#include <unicode/unistr.h>

namespace kestrova {

/// The value of `digits`, the one place where typed digits become a number. Only ASCII digits
/// read: other scripts' decimal digits (which ICU's \d also matches), signs, blanks, an empty text
/// or more than 18 digits give none, never a guess.
std::optional<std::int64_t> readNumber(const icu::UnicodeString& digits);

} // namespace kestrova
