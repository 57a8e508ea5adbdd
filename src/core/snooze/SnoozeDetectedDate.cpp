/*
 * Turns a normalised phrase into a day and hour, and later into a moment. readUtf16 rewrites the
 * phrase step by step, lets the date detector find the one date in it, then prefers the typed
 * words for the hour and day and falls back to the detector's answer. The result keeps the day as
 * a date, a weekday or a number of days until resolve settles the hour and a Resolver picks the
 * day by the clock. The rewriting steps depend on their order, since each pattern reads what the
 * earlier replacements left.
 */
#include "core/snooze/SnoozeDetectedDate.hpp"

#include "core/snooze/PhraseText.hpp"
#include "core/snooze/SnoozeCalendar.hpp"
#include "core/snooze/SnoozeParser.hpp"
#include "core/snooze/SnoozePatterns.hpp"
#include "core/support/ReadNumber.hpp"
#include "core/support/Text.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <unicode/uchar.h>

namespace kestrova {

namespace {

/// Words that may stand beside the date ("til" goes only as a leading filler).
constexpr std::array<std::u16string_view, 9> fillers{u"at", u"on",    u"by",   u"the", u"this",
                                                     u"of", u"until", u"till", u"for"};

constexpr std::array<std::u16string_view, 12> monthOrder{u"jan", u"feb", u"mar", u"apr", u"may", u"jun",
                                                         u"jul", u"aug", u"sep", u"oct", u"nov", u"dec"};

constexpr int32_t eveningHour = 19;
constexpr int32_t lateEveningHour = 21;
// In seconds: the 21:00 fallback for an evening is used only while it is at least 30 minutes away.
constexpr double lateEveningLead = 1800;
constexpr int32_t lastHour = 23;

using HourKind = SnoozeDetectedDate::HourKind;

/// An hour below 13 written without a leading zero is bare; any other typed.
HourKind kindOfHour(const icu::UnicodeString& digits, int64_t hour) {
    // "5" and "12" are bare; "05", "0" and "15" are typed.
    return hour < 13 && digits.charAt(0) != u'0' ? HourKind::bare : HourKind::typed;
}

std::u16string_view view(const icu::UnicodeString& text) {
    return {text.getBuffer(), static_cast<std::size_t>(text.length())};
}

bool isFiller(std::u16string_view word) {
    for (const auto filler : fillers) {
        if (filler == word) {
            return true;
        }
    }
    return false;
}

bool isLetterOrDigit(UChar32 scalar) {
    return text::isLetter(static_cast<char32_t>(scalar)) ||
           text::isDecimalDigit(static_cast<char32_t>(scalar));
}

/// Whether every word (maximal run of letters and digits) of `text` from `from` to `to` is a
/// filler.
bool hasOnlyFillers(const icu::UnicodeString& text, int32_t from, int32_t to) {
    int32_t wordStart = -1;
    // Runs once more at `to` itself, where no character is read, to test a word that ends there.
    for (int32_t index = from; index <= to;) {
        const bool inWord = index < to && isLetterOrDigit(text.char32At(index));
        if (inWord && wordStart < 0) {
            wordStart = index;
        } else if (!inWord && wordStart >= 0) {
            const std::u16string_view word(text.getBuffer() + wordStart,
                                           static_cast<std::size_t>(index - wordStart));
            if (!isFiller(word)) {
                return false;
            }
            wordStart = -1;
        }
        index = index < to ? text.moveIndex32(index, 1) : index + 1;
    }
    return true;
}

bool hasLetterOrDigit(const icu::UnicodeString& text) {
    for (int32_t index = 0; index < text.length(); index = text.moveIndex32(index, 1)) {
        if (isLetterOrDigit(text.char32At(index))) {
            return true;
        }
    }
    return false;
}

/// The one date the detector finds in `text`, when nothing but fillers stands beside it.
std::optional<double> gatedDate(const icu::UnicodeString& text, const SnoozeClock& clock,
                                const DateDetector& detector) {
    const auto found = detector.matches(text, clock);
    // Two dates, a match without a date or one with a duration give no answer.
    if (found.size() != 1 || !found.front().date || found.front().duration != 0) {
        return std::nullopt;
    }
    const DateMatch& match = found.front();
    if (match.utf16Start < 0 || match.utf16Length < 0 ||
        match.utf16Start + match.utf16Length > text.length()) {
        return std::nullopt;
    }
    // The match stands apart from the words on either side of it, as if a space replaced it.
    const int32_t end = match.utf16Start + match.utf16Length;
    // With "friday" as the match, "on friday at" passes and "lunch friday" does not.
    if (!hasOnlyFillers(text, 0, match.utf16Start) || !hasOnlyFillers(text, end, text.length())) {
        return std::nullopt;
    }
    return match.date;
}

/// The text without the parts that only say a time.
icu::UnicodeString timeless(const PhraseText& text) {
    const auto stripped = SnoozePatterns::shared().timeOnlyParts.replacingAll(text, u"");
    return stripped ? stripped->text() : text.text();
}

struct SaidHour {
    int32_t hour = 0;
    HourKind kind = HourKind::typed;
};

/// A month and day typed with a month name, read from the groups of the first pattern that
/// matches.
std::optional<SnoozeDetectedDate::MonthDay> monthDayOf(const PhraseText& text) {
    const auto& all = SnoozePatterns::shared();
    RegexSpan monthWord;
    RegexSpan dayDigits;
    // The two patterns hold their groups in opposite order: "march 5" puts the month first, "5
    // march" the day.
    if (const auto found = all.monthDay.firstMatch(text)) {
        monthWord = found->groups[0];
        dayDigits = found->groups[1];
    } else if (const auto reversed = all.dayMonth.firstMatch(text)) {
        dayDigits = reversed->groups[0];
        monthWord = reversed->groups[1];
    } else {
        return std::nullopt;
    }
    const icu::UnicodeString monthText = text.at(monthWord);
    // Three letters are enough to tell the months apart: "march" becomes "mar", month 3.
    const std::u16string_view prefix = view(monthText).substr(0, 3);
    std::optional<int32_t> month;
    for (std::size_t index = 0; index < monthOrder.size(); ++index) {
        if (monthOrder[index] == prefix) {
            month = static_cast<int32_t>(index) + 1;
        }
    }
    const auto day = readNumber(text.at(dayDigits));
    // Checks only 1 to 31, not the month's length: February 30 passes here and is dropped by the
    // Resolver, whose built date reads back as another day.
    if (!month || !day || *day < 1 || *day > 31) {
        return std::nullopt;
    }
    return SnoozeDetectedDate::MonthDay{*month, static_cast<int32_t>(*day)};
}

/// Replaces `text` by `pattern`'s replacement of every match, when there is one.
void replaceAll(PhraseText& text, const PhrasePattern& pattern, std::u16string_view replacement) {
    // Replacing the text ends the use of any span or view taken from the old one, so callers must
    // read what they need first.
    if (auto replaced = pattern.replacingAll(text, replacement)) {
        text = std::move(*replaced);
    }
}

} // namespace

std::optional<std::vector<icu::UnicodeString>> SnoozeDetectedDate::groups(const Regex& pattern,
                                                                          const icu::UnicodeString& text) {
    const auto match = pattern.firstMatch(text);
    if (!match) {
        return std::nullopt;
    }
    std::vector<icu::UnicodeString> result;
    for (std::size_t group = 1; group <= match->groups.size(); ++group) {
        result.push_back(match->group(group));
    }
    return result;
}

std::optional<SnoozeDetectedDate::MonthDay>
SnoozeDetectedDate::typedMonthDay(const icu::UnicodeString& text) {
    return monthDayOf(PhraseText(text));
}

std::optional<SnoozeDetectedDate> SnoozeDetectedDate::read(std::string_view normalizedText,
                                                           const SnoozeClock& clock,
                                                           const DateDetector& detector) {
    return readUtf16(utf16(normalizedText), clock, detector);
}

std::optional<SnoozeDetectedDate> SnoozeDetectedDate::readUtf16(const icu::UnicodeString& normalizedText,
                                                                const SnoozeClock& clock,
                                                                const DateDetector& detector) {
    const auto& all = SnoozePatterns::shared();
    PhraseText phrase(normalizedText);

    // "at 5" alone is read here; the detector is not asked.
    if (const auto atHour = all.bareAtHour.firstMatch(phrase)) {
        const auto digits = phrase.at(atHour->groups[0]);
        const auto hour = readNumber(digits);
        if (!hour || *hour > lastHour) {
            return std::nullopt;
        }
        // "at 5" becomes a bare 5:00 on day 0; resolve then makes it 5 + pmHours, and the Resolver
        // moves it to tomorrow when that is no longer ahead.
        return SnoozeDetectedDate{InDays{0}, static_cast<int32_t>(*hour), 0, kindOfHour(digits, *hour), false,
                                  false};
    }

    replaceAll(phrase, all.leadingFillers, u"");
    for (const auto& [pattern, replacement] : all.replacements) {
        replaceAll(phrase, pattern, replacement);
    }
    if (phrase.text().isEmpty()) {
        return std::nullopt;
    }
    // A day word followed by a final number from 1 to 12 gains "at", so that atHour finds the hour
    // further down.
    replaceAll(phrase, all.relativeDayHour, u"$1 at $2");

    // "friday at 3": the hour is ours to read, the detector sees "friday".
    std::optional<SaidHour> weekdayHour;
    if (const auto weekdayMatch = all.weekdayNumber.firstMatch(phrase)) {
        const icu::UnicodeString digits = phrase.at(weekdayMatch->groups[1]);
        if (const auto hour = readNumber(digits)) {
            // "friday 15" and "friday 0" end with none, while "friday 05" is accepted as a typed
            // 5.
            const bool zeroLed = digits.length() == 2 && digits.charAt(0) == u'0';
            if (!zeroLed && (*hour < 1 || *hour > 12)) {
                return std::nullopt;
            }
            // The digits are a view of the phrase, so the hour and its kind are taken before the
            // next line replaces that text.
            weekdayHour = SaidHour{static_cast<int32_t>(*hour), kindOfHour(digits, *hour)};
            replaceAll(phrase, all.weekdayNumber, u"$1");
        }
    }
    const icu::UnicodeString& text = phrase.text();

    const auto detected = gatedDate(text, clock, detector);
    const auto parts = detected ? SnoozeCalendar::wallTime(clock, *detected) : std::nullopt;
    if (!parts) {
        return std::nullopt;
    }

    SnoozeDetectedDate result{InDays{0}, parts->hour, parts->minute, HourKind::typed, false, false};
    const bool hasTime = weekdayHour || all.colonTime.isFound(phrase) || all.atHour.isFound(phrase) ||
                         all.amPm.isFound(phrase);
    result.isToday = all.todayWords.isFound(phrase) && !all.tomorrowWord.isFound(phrase);
    // An evening today without an hour is set to 19:00; isEvening lets the Resolver fall back to
    // 21:00 once 19:00 is too close or past.
    if (result.isToday && all.eveningWord.isFound(phrase) && !hasTime) {
        result.hour = eveningHour;
        result.minute = 0;
        result.isEvening = true;
    } else if (weekdayHour) {
        result.hour = weekdayHour->hour;
        result.minute = 0;
        result.hourKind = weekdayHour->kind;
    } else if (all.dayPart.isFound(phrase) || all.amPm.isFound(phrase)) {
        // The detected hour and minute stand as they are.
    } else if (const auto colon = all.colonTime.firstMatch(phrase)) {
        // Reached only without a day part or am/pm marker: "3:30 pm" also matches colonTime, and
        // reading it here would replace the detector's hour by a bare 3.
        const auto hourDigits = phrase.at(colon->groups[0]);
        const auto hour = readNumber(hourDigits);
        const auto minute = readNumber(phrase.at(colon->groups[1]));
        if (hour && minute && *hour <= lastHour && *minute < 60) {
            result.hour = static_cast<int32_t>(*hour);
            result.minute = static_cast<int32_t>(*minute);
            result.hourKind = kindOfHour(hourDigits, *hour);
        } else {
            result.hourKind = HourKind::unset;
        }
    } else if (const auto at = all.atHour.firstMatch(phrase)) {
        const auto hourDigits = phrase.at(at->groups[0]);
        const auto hour = readNumber(hourDigits);
        if (hour && *hour <= lastHour) {
            result.hour = static_cast<int32_t>(*hour);
            result.minute = 0;
            result.hourKind = kindOfHour(hourDigits, *hour);
        } else {
            result.hourKind = HourKind::unset;
        }
    } else if (result.hour == 12 && result.minute == 0) {
        result.hourKind = HourKind::unset; // the detector's time for a day named without one
    }

    if (all.month.isFound(phrase) || all.numericDate.isFound(phrase)) {
        // Without a month name, as in "3/4", typed is empty and the detector's month and day are
        // used.
        const auto typed = monthDayOf(phrase);
        OnDate onDate{typed ? typed->month : parts->day.month, typed ? typed->day : parts->day.day,
                      std::nullopt};
        // A year counts only when it was written; otherwise the Resolver looks for the first one
        // that fits.
        if (all.year.isFound(phrase)) {
            onDate.year = parts->day.year;
        }
        result.day = onDate;
    } else if (all.weekday.isFound(phrase)) {
        std::optional<int32_t> named;
        for (std::size_t index = 0; index < all.weekdayWords.size(); ++index) {
            if (all.weekdayWords[index].isFound(phrase)) {
                if (named) {
                    return std::nullopt;
                }
                // Numbered like the weekday of WallTime, 1 for Sunday, so weekdayWords must start
                // with Sunday for the comparison below to hold.
                named = static_cast<int32_t>(index) + 1;
            }
        }
        // The typed weekday must be the one the detector's date falls on; when the two disagree,
        // neither is used.
        if (!named || *named != parts->weekday) {
            return std::nullopt;
        }
        result.day = OnWeekday{*named, all.nextWeekday.isFound(phrase)};
    } else if (result.isToday || !hasLetterOrDigit(timeless(phrase))) {
        // A phrase with only time words starts from today, whatever day the detector chose; the
        // Resolver may still move it to tomorrow unless it said today.
        result.day = InDays{0};
    } else {
        result.day = InDays{clock.dayOffset(*detected)};
    }
    return result;
}

namespace {

// Finds the moment for each kind of day a phrase can name. The hour and minute here are the ones
// resolve settled, while date keeps them as read, with the hour's kind that some choices below
// still need.
struct Resolver {
    const SnoozeDetectedDate& date;
    const SnoozeClock& clock;
    int32_t hour;
    int32_t minute;

    bool isAhead(std::optional<double> moment) const {
        return moment && *moment >= clock.now() + SnoozeParser::minimumLead;
    }

    std::optional<double> dayAt(int64_t daysAfterToday, int32_t atHour, int32_t atMinute) const {
        const auto day = SnoozeCalendar::dayAfter(clock, clock.now(), daysAfterToday);
        return day ? SnoozeCalendar::moment(clock, *day, atHour, atMinute) : std::nullopt;
    }

    std::optional<double> operator()(const SnoozeDetectedDate::OnDate& onDate) const {
        const auto& today = clock.today();
        if (!today) {
            return std::nullopt;
        }
        const int32_t thisYear = today->day.year;
        const int32_t firstYear = onDate.year.value_or(thisYear);
        // Without a written year, this year and the next four are tried: from 2025, February 29 is
        // found in 2028.
        const int32_t lastYear = onDate.year ? firstYear : thisYear + 4;
        for (int32_t year = firstYear; year <= lastYear; ++year) {
            const auto built =
                SnoozeCalendar::moment(clock, CalendarDay{year, onDate.month, onDate.day}, hour, minute);
            const auto check = built ? SnoozeCalendar::wallTime(clock, *built) : std::nullopt;
            if (!check || check->day.month != onDate.month || check->day.day != onDate.day) {
                continue; // February 30 rolls over
            }
            if (onDate.year) {
                // A written year is taken as it stands, even for a past moment.
                return built;
            }
            if (year == thisYear && today->day.month == onDate.month && today->day.day == onDate.day) {
                // Today's own date with its hour gone gives none instead of jumping to next year.
                return isAhead(built) ? built : std::nullopt;
            }
            if (isAhead(built)) {
                return built;
            }
        }
        return std::nullopt;
    }

    std::optional<double> operator()(const SnoozeDetectedDate::InDays& inDays) const {
        if (inDays.days < 0) {
            return std::nullopt;
        }
        const auto candidate = dayAt(inDays.days, hour, minute);
        // Later days are returned without the lead test; only today can be too late.
        if (inDays.days != 0 || isAhead(candidate)) {
            return candidate;
        }
        // Bare hours 1 to 6 already had pmHours added in resolve. Hours 7 to 11 arrive unshifted,
        // so "at 8" said after eight in the morning is tried again today at 8 + pmHours.
        if (date.hourKind == HourKind::bare && hour < 12) {
            const auto evening = dayAt(0, hour + pmHours, minute);
            if (isAhead(evening)) {
                return evening;
            }
        }
        if (date.isToday) {
            // A phrase that said today never moves to tomorrow. Only an evening gets a second try,
            // at 21:00, which works up to 20:30.
            const auto late = date.isEvening ? dayAt(0, lateEveningHour, 0) : std::nullopt;
            return late && *late >= clock.now() + lateEveningLead ? late : std::nullopt;
        }
        return dayAt(1, hour, minute);
    }

    std::optional<double> operator()(const SnoozeDetectedDate::OnWeekday& onWeekday) const {
        const auto& today = clock.today();
        if (!today) {
            return std::nullopt;
        }
        // Gives 0 to 6 days: from Friday (6) to Monday (2) it is (2 - 6 + 7) % 7 = 3.
        int64_t ahead = (onWeekday.number - today->weekday + 7) % 7;
        if (onWeekday.next) {
            const auto day = dayAt(ahead, hour, minute);
            const auto weekEnd = dayAt(SnoozeCalendar::daysLeftInWeek(clock), 0, 0);
            // With weeks starting on Monday, "next friday" said on a Wednesday has 2 days ahead,
            // before the week's end 5 days on, so it becomes 9. "next monday" is 5 days ahead,
            // already in the next week, and stays.
            if (day && weekEnd && *day < *weekEnd) {
                ahead += 7;
            }
        } else if (ahead == 0) {
            const auto todayAt = dayAt(0, hour, minute);
            // On a Friday, "friday" alone means a week later, while "friday at 3" means today as
            // long as that is still ahead.
            if (date.hourKind == HourKind::unset || !isAhead(todayAt)) {
                ahead = 7;
            }
        }
        return dayAt(ahead, hour, minute);
    }
};

} // namespace

std::optional<double> SnoozeDetectedDate::resolve(const SnoozeClock& clock) const {
    int32_t atHour = hour;
    int32_t atMinute = minute;
    // Bare hours 1 to 6 move by pmHours and 7 to 12 stay: "5:30" is shifted, "7:30" is not. This
    // is settled before the visit, so every kind of day works with the same hour.
    if (hourKind == HourKind::bare && hour <= 6) {
        atHour = hour + pmHours;
    } else if (hourKind == HourKind::unset) {
        atHour = SnoozeParser::defaultHour;
        atMinute = 0;
    }
    return std::visit(Resolver{*this, clock, atHour, atMinute}, day);
}

} // namespace kestrova
