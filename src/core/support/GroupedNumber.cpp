/*
 * Formats through ICU and converts the result to UTF-8; when ICU reports a failure the caller gets
 * plain ungrouped digits, such as 20000, instead.
 */
#include "core/support/GroupedNumber.hpp"

#include <unicode/numberformatter.h>

namespace kestrova {

std::string groupedNumber(std::int64_t number, const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text =
        icu::number::NumberFormatter::withLocale(locale).formatInt(number, status).toString(status);
    if (U_FAILURE(status)) {
        return std::to_string(number);
    }
    std::string utf8;
    return text.toUTF8String(utf8);
}

} // namespace kestrova
