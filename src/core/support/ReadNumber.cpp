/*
 * Builds the number from the left, one digit at a time, so "042" gives 42, and gives up at the
 * first unit outside '0' to '9'.
 */
#include "core/support/ReadNumber.hpp"

namespace kestrova {

namespace {
// 18 decimal digits always fit in 64 bits.
constexpr int32_t maximumDigits = 18;
} // namespace

std::optional<std::int64_t> readNumber(const icu::UnicodeString& digits) {
    // Leading zeros count towards the limit, so nineteen zeros give nothing.
    if (digits.isEmpty() || digits.length() > maximumDigits) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (int32_t index = 0; index < digits.length(); ++index) {
        const char16_t unit = digits.charAt(index);
        if (unit < u'0' || unit > u'9') {
            return std::nullopt;
        }
        value = value * 10 + (unit - u'0');
    }
    return value;
}

} // namespace kestrova
