/*
 * Turns a synchronisation state into the text the user reads and tells which states count as
 * problems. `line` visits the variant with `StatusSentence`, which picks the sentence for the
 * state and, while synced, appends notes that can occur together. The date in it comes from
 * `when`, which chooses between relative wording and a calendar day and leaves the locale's
 * notation to ICU. Nothing is kept between calls: the current time, calendar and locale come from
 * the caller.
 */
#include "core/sync/SyncStatus.hpp"

#include "core/snooze/SnoozeClock.hpp"

#include <cmath>
#include <memory>
#include <unicode/datefmt.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

namespace kestrova {
namespace {

constexpr double justNowSeconds = 60;

std::string formatted(const icu::DateFormat& formatter, double date) {
    icu::UnicodeString text;
    // ICU counts dates in milliseconds since 1970, the callers in seconds.
    formatter.format(date * millisecondsPerSecond, text);
    std::string utf8;
    return text.toUTF8String(utf8);
}

/// The time of day in the locale's short time style.
std::string timeText(double date, const icu::Calendar& calendar, const icu::Locale& locale) {
    const std::unique_ptr<icu::DateFormat> formatter(
        icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale));
    if (!formatter) {
        return {};
    }
    // A new formatter uses the default time zone; the caller's calendar brings its own.
    // `setCalendar` copies it, so the caller keeps ownership.
    formatter->setCalendar(calendar);
    return formatted(*formatter, date);
}

/// The abbreviated month and the day, in the locale's order, without a year.
std::string monthDayText(double date, const icu::Calendar& calendar, const icu::Locale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status)) {
        return {};
    }
    // The skeleton only names the fields; the locale decides their order, such as "Mar 5" or "5
    // Mar".
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString("MMMd"), status);
    icu::SimpleDateFormat formatter(pattern, locale, status);
    // One check covers both calls above, because ICU functions do nothing once the status holds a
    // failure.
    if (U_FAILURE(status)) {
        return {};
    }
    formatter.setCalendar(calendar);
    return formatted(formatter, date);
}

// `std::visit` needs an overload for every alternative of `SyncStatus::value`, so a new state does
// not compile until it has one here. The calendar and locale are references and must outlive the
// visit.
struct StatusSentence {
    double now;
    const icu::Calendar& calendar;
    const icu::Locale& locale;

    std::optional<std::string> operator()(const SyncStatus::Choosing&) const {
        return "This Mac and iCloud have different settings. Choose which to keep.";
    }
    std::optional<std::string> operator()(const SyncStatus::Synced& synced) const {
        std::string line =
            synced.lastSynced
                ? "Last synced " + SyncStatus::when(*synced.lastSynced, now, calendar, locale) + "."
                : "On. Changes on your other Macs appear here.";
        // The count changes both noun and pronoun, so 1 has its own sentence; 0 adds nothing.
        if (synced.snippetsLeftHere == 1) {
            line += " iCloud has no room for 1 snippet. It stays on this Mac.";
        } else if (synced.snippetsLeftHere > 1) {
            line += " iCloud has no room for " + std::to_string(synced.snippetsLeftHere) +
                    " snippets. They stay on this Mac.";
        }
        // This note and the next are independent and may both appear; each starts with a space
        // because it follows a finished sentence.
        if (synced.clockAhead) {
            line += " Changes from another Mac are dated more than a day ahead of this Mac\u2019s clock "
                    "and may win over later changes made here.";
        }
        if (synced.earlierVersionElsewhere) {
            line +=
                " Another Mac runs an earlier version of Kestrova and does not get this Mac\u2019s changes "
                "until it is updated.";
        }
        return line;
    }
    std::optional<std::string> operator()(const SyncStatus::Off&) const { return std::nullopt; }
    std::optional<std::string> operator()(const SyncStatus::SignedOut&) const {
        return "Sign in to iCloud in System Settings to sync. Your settings stay on this Mac meanwhile.";
    }
    std::optional<std::string> operator()(const SyncStatus::Unavailable&) const {
        return "This copy of Kestrova can\u2019t use iCloud. Your settings stay on this Mac.";
    }
    std::optional<std::string> operator()(const SyncStatus::QuotaExceeded&) const {
        return "iCloud has no room for Kestrova\u2019s settings. Your settings stay on this Mac.";
    }
};

} // namespace

std::optional<std::string> SyncStatus::line(double now, const icu::Calendar& calendar,
                                            const icu::Locale& locale) const {
    return std::visit(StatusSentence{now, calendar, locale}, value);
}

bool SyncStatus::isProblem() const {
    const auto* synced = std::get_if<Synced>(&value);
    // The clock and earlier-version notes lengthen the line but do not make a synced state a
    // problem; only snippets left out do.
    return std::holds_alternative<SignedOut>(value) || std::holds_alternative<Unavailable>(value) ||
           std::holds_alternative<QuotaExceeded>(value) || (synced && synced->snippetsLeftHere > 0);
}

std::string SyncStatus::when(double date, double now, const icu::Calendar& calendar,
                             const icu::Locale& locale) {
    // The distance counts both ways, so a date slightly ahead of this clock also reads "just now".
    // With `now` at 1000, 941 qualifies and 940 does not. Testing this before the day keeps a
    // moment just before midnight from reading "yesterday".
    if (std::abs(date - now) < justNowSeconds) {
        return "just now";
    }
    const std::string time = timeText(date, calendar, locale);
    switch (SnoozeClock(now, calendar, locale).dayOffset(date)) {
    case 0:
        return "today at " + time;
    case -1:
        return "yesterday at " + time;
    default:
        return monthDayText(date, calendar, locale) + " at " + time;
    }
}

} // namespace kestrova
