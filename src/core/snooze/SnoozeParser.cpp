/*
 * Reads typed text as one snooze moment. parse normalises the text, tries the shorthand grammar
 * and then the date phrase grammar on the same UTF-16 copy, and sends whichever answer it gets
 * through guarded. That last step rounds to a minute and enforces the allowed span, so both
 * grammars obey the same limits.
 */
#include "core/snooze/SnoozeParser.hpp"

#include "core/snooze/EnglishDateDetector.hpp"
#include "core/snooze/SnoozeCalendar.hpp"
#include "core/snooze/SnoozeDetectedDate.hpp"
#include "core/snooze/SnoozeShorthand.hpp"
#include "core/support/Text.hpp"

#include <algorithm>
#include <cstdint>

namespace kestrova::SnoozeParser {

namespace {
constexpr int64_t millisecondsPerMinute = 60'000;

/// ASCII `text` with its white space runs made single spaces, none at either end, without the
/// trip through scalars.
std::string joinedAscii(std::string_view text) {
    std::string joined;
    joined.reserve(text.size());
    for (const char byte : text) {
        // The cast needs bytes below 0x80, which normalize checks first; where char is signed, a
        // higher byte would turn into a huge scalar.
        if (!text::isWhiteSpace(static_cast<char32_t>(byte))) {
            joined.push_back(byte);
        } else if (!joined.empty() && joined.back() != ' ') {
            joined.push_back(' ');
        }
    }
    // Runs were already collapsed, so at most one space is left at the end.
    if (!joined.empty() && joined.back() == ' ') {
        joined.pop_back();
    }
    return joined;
}
} // namespace

std::string normalize(std::string_view text) {
    std::string lower = text::lowercased(text);
    if (std::all_of(lower.begin(), lower.end(),
                    [](char byte) { return static_cast<unsigned char>(byte) < 0x80; })) {
        return joinedAscii(lower);
    }
    std::u32string joined;
    for (const char32_t scalar : text::scalars(lower)) {
        if (!text::isWhiteSpace(scalar)) {
            joined.push_back(scalar);
        } else if (!joined.empty() && joined.back() != U' ') {
            joined.push_back(U' ');
        }
    }
    if (!joined.empty() && joined.back() == U' ') {
        joined.pop_back();
    }
    return text::fromScalars(joined);
}

std::optional<double> parse(std::string_view text, const SnoozeClock& clock) {
    const std::string normalized = normalize(text);
    if (normalized.empty()) {
        return std::nullopt;
    }
    // One UTF-16 copy serves both grammars.
    const icu::UnicodeString utf16Text = utf16(normalized);
    // Once the shorthand reads the text its answer is final: if guarded refuses the moment, the
    // date phrase grammar is not tried.
    if (const auto shorthand = SnoozeShorthand::readUtf16(utf16Text)) {
        return guarded(shorthand->date(clock), clock);
    }
    static const EnglishDateDetector detector;
    if (const auto detected = SnoozeDetectedDate::readUtf16(utf16Text, clock, detector)) {
        return guarded(detected->resolve(clock), clock);
    }
    return std::nullopt;
}

std::optional<double> guarded(std::optional<double> moment, const SnoozeClock& clock) {
    const auto milliseconds = moment ? SnoozeCalendar::wholeMilliseconds(*moment) : std::nullopt;
    if (!milliseconds) {
        return std::nullopt;
    }
    // 1970 and the 2001 reference date both lie on whole minutes, so either epoch gives one rounding.
    int64_t minutes = *milliseconds / millisecondsPerMinute;
    // Division truncates toward zero, so only a positive remainder needs the step up: 61,000 ms
    // becomes 120,000, while -90,000 is already rounded up to -60,000.
    if (*milliseconds % millisecondsPerMinute > 0) {
        ++minutes;
    }
    const double rounded = SnoozeCalendar::seconds(minutes * millisecondsPerMinute);
    // The lead is measured after rounding. At 30 s past a minute, a moment 40 s ahead rounds up to
    // 90 s ahead and passes.
    if (rounded - clock.now() < minimumLead) {
        return std::nullopt;
    }
    // A clock that gives no horizon refuses the moment; one exactly on the horizon is accepted.
    const auto horizon = clock.horizon();
    if (!horizon || rounded > *horizon) {
        return std::nullopt;
    }
    return rounded;
}

} // namespace kestrova::SnoozeParser
