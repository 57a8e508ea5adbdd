#include "core/snooze/SnoozeDetectedDate.hpp"

#include "core/snooze/SnoozeCalendar.hpp"
#include "core/snooze/SnoozeParser.hpp"
#include "core/support/ReadNumber.hpp"
#include "core/support/Text.hpp"

#include <array>
#include <string_view>
#include <unicode/uchar.h>

namespace kestrova {

namespace {

struct Replacement {
    Regex pattern;
    icu::UnicodeString replacement;
};

/// Every pattern of the reading, compiled once.
struct Patterns {
    Regex bareAtHour{R"(^at (\d{1,2})$)"};
    Regex leadingFillers{R"(^(?:(?:at|on|by|until|till|til|for) )+)"};
    Regex weekdayNumber{R"(\b(monday|tuesday|wednesday|thursday|friday|saturday|sunday) (?:at )?(\d{1,2})$)"};
    /// "tomorrow 9", "tonight 11": read as if "at" stood before the hour.
    Regex relativeDayHour{R"(\b(today|tonight|tomorrow) ([1-9]|1[0-2])$)"};
    Regex amPm{R"(\d ?(?:am|pm|a\.m\.|p\.m\.)(?![a-z]))"};
    Regex dayPart{R"(\b(?:tonight|morning|afternoon|evening|night)\b)"};
    Regex colonTime{R"(\b(\d{1,2}):(\d{2})\b)"};
    Regex atHour{R"(\bat (\d{1,2})\b(?!:))"};
    Regex todayWords{R"(\b(?:today|tonight|this (?:morning|afternoon|evening))\b)"};
    Regex tomorrowWord{R"(\btomorrow\b)"};
    Regex eveningWord{R"(\b(?:tonight|evening)\b)"};
    Regex month{
        R"(\b(?:jan|january|feb|february|mar|march|apr|april|may|jun|june|jul|july|aug|august|sep|sept|)"
        R"(september|oct|october|nov|november|dec|december)\b)"};
    Regex numericDate{R"(\b\d{1,4}[/-]\d{1,2}(?:[/-]\d{1,4})?\b)"};
    Regex year{R"(\b\d{4}\b|\b\d{1,2}[/-]\d{1,2}[/-]\d{2,4}\b)"};
    Regex monthDay{
        R"(\b(jan|january|feb|february|mar|march|apr|april|may|jun|june|jul|july|aug|august|sep|sept|)"
        R"(september|oct|october|nov|november|dec|december)\.? (\d{1,2})(?:st|nd|rd|th)?\b)"};
    Regex dayMonth{
        R"(\b(\d{1,2})(?:st|nd|rd|th)? (jan|january|feb|february|mar|march|apr|april|may|jun|june|)"
        R"(jul|july|aug|august|sep|sept|september|oct|october|nov|november|dec|december)\b)"};
    Regex weekday{R"(\b(?:monday|tuesday|wednesday|thursday|friday|saturday|sunday)\b)"};
    Regex nextWeekday{R"(\bnext (?:monday|tuesday|wednesday|thursday|friday|saturday|sunday)\b)"};
    Regex timeOnlyParts{R"(\d{1,2}(?::\d{2})? ?(?:am|pm|a\.m\.|p\.m\.)|\b\d{1,2}:\d{2}\b|)"
                        R"(\b(?:at|this|tonight|morning|afternoon|evening|night)\b)"};
    /// Sunday first: the position plus 1 is the weekday number.
    std::array<Regex, 7> weekdayWords{
        Regex{R"(\bsunday\b)"},   Regex{R"(\bmonday\b)"}, Regex{R"(\btuesday\b)"}, Regex{R"(\bwednesday\b)"},
        Regex{R"(\bthursday\b)"}, Regex{R"(\bfriday\b)"}, Regex{R"(\bsaturday\b)"}};
    std::array<Replacement, 9> replacements{
        Replacement{Regex{R"(\b(?:tues|tue)\b)"}, u"tuesday"},
        Replacement{Regex{R"(\bweds?\b)"}, u"wednesday"},
        Replacement{Regex{R"(\b(?:thurs|thur|thu)\b)"}, u"thursday"},
        Replacement{Regex{R"(\bfri\b)"}, u"friday"},
        Replacement{Regex{R"(\bsat\b)"}, u"saturday"},
        Replacement{Regex{R"(\bsun\b)"}, u"sunday"},
        Replacement{Regex{R"(\bmon\b)"}, u"monday"},
        Replacement{Regex{R"(\b(?:tmrw|tmrow|tmr|tmw|tomorow|tommorow|tommorrow)\b)"}, u"tomorrow"},
        Replacement{Regex{R"(\bnoon\b)"}, u"12pm"},
    };
};

const Patterns& patterns() {
    static const Patterns all;
    return all;
}

/// Words that may stand beside the date ("til" goes only as a leading filler).
constexpr std::array<std::u16string_view, 9> fillers{u"at", u"on",    u"by",   u"the", u"this",
                                                     u"of", u"until", u"till", u"for"};

constexpr std::array<std::u16string_view, 12> monthOrder{u"jan", u"feb", u"mar", u"apr", u"may", u"jun",
                                                         u"jul", u"aug", u"sep", u"oct", u"nov", u"dec"};

constexpr int32_t eveningHour = 19;
constexpr int32_t lateEveningHour = 21;
constexpr double lateEveningLead = 1800;
constexpr int32_t lastHour = 23;
constexpr int32_t pmHours = 12;

using HourKind = SnoozeDetectedDate::HourKind;

/// An hour below 13 written without a leading zero is bare; any other typed.
HourKind kindOfHour(const icu::UnicodeString& digits, int64_t hour) {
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

/// Whether every word (maximal run of letters and digits) of `text` is a filler.
bool hasOnlyFillers(const icu::UnicodeString& text) {
    int32_t wordStart = -1;
    for (int32_t index = 0; index <= text.length();) {
        const bool inWord = index < text.length() && isLetterOrDigit(text.char32At(index));
        if (inWord && wordStart < 0) {
            wordStart = index;
        } else if (!inWord && wordStart >= 0) {
            const icu::UnicodeString word(text, wordStart, index - wordStart);
            if (!isFiller(view(word))) {
                return false;
            }
            wordStart = -1;
        }
        index = index < text.length() ? text.moveIndex32(index, 1) : index + 1;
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
    if (found.size() != 1 || !found.front().date || found.front().duration != 0) {
        return std::nullopt;
    }
    const DateMatch& match = found.front();
    if (match.utf16Start < 0 || match.utf16Length < 0 ||
        match.utf16Start + match.utf16Length > text.length()) {
        return std::nullopt;
    }
    icu::UnicodeString rest(text);
    rest.replace(match.utf16Start, match.utf16Length, u' ');
    if (!hasOnlyFillers(rest)) {
        return std::nullopt;
    }
    return match.date;
}

struct SaidHour {
    int32_t hour = 0;
    HourKind kind = HourKind::typed;
};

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
    const auto& all = patterns();
    icu::UnicodeString monthWord;
    icu::UnicodeString dayDigits;
    if (const auto found = groups(all.monthDay, text)) {
        monthWord = (*found)[0];
        dayDigits = (*found)[1];
    } else if (const auto reversed = groups(all.dayMonth, text)) {
        dayDigits = (*reversed)[0];
        monthWord = (*reversed)[1];
    } else {
        return std::nullopt;
    }
    const icu::UnicodeString prefix(monthWord, 0, 3);
    std::optional<int32_t> month;
    for (std::size_t index = 0; index < monthOrder.size(); ++index) {
        if (monthOrder[index] == view(prefix)) {
            month = static_cast<int32_t>(index) + 1;
        }
    }
    const auto day = readNumber(dayDigits);
    if (!month || !day || *day < 1 || *day > 31) {
        return std::nullopt;
    }
    return MonthDay{*month, static_cast<int32_t>(*day)};
}

std::optional<SnoozeDetectedDate> SnoozeDetectedDate::read(std::string_view normalizedText,
                                                           const SnoozeClock& clock,
                                                           const DateDetector& detector) {
    const auto& all = patterns();
    icu::UnicodeString text = utf16(normalizedText);

    // "at 5" alone is read here; the detector is not asked.
    if (const auto atHour = groups(all.bareAtHour, text)) {
        const auto hour = readNumber((*atHour)[0]);
        if (!hour || *hour > lastHour) {
            return std::nullopt;
        }
        return SnoozeDetectedDate{
            InDays{0}, static_cast<int32_t>(*hour), 0, kindOfHour((*atHour)[0], *hour), false, false};
    }

    text = all.leadingFillers.replacingAll(text, u"");
    for (const auto& [pattern, replacement] : all.replacements) {
        text = pattern.replacingAll(text, replacement);
    }
    if (text.isEmpty()) {
        return std::nullopt;
    }
    text = all.relativeDayHour.replacingAll(text, u"$1 at $2");

    // "friday at 3": the hour is ours to read, the detector sees "friday".
    std::optional<SaidHour> weekdayHour;
    if (const auto match = all.weekdayNumber.firstMatch(text)) {
        const icu::UnicodeString digits = match->group(2);
        if (const auto hour = readNumber(digits)) {
            const bool zeroLed = digits.length() == 2 && digits.charAt(0) == u'0';
            if (!zeroLed && (*hour < 1 || *hour > 12)) {
                return std::nullopt;
            }
            weekdayHour = SaidHour{static_cast<int32_t>(*hour), kindOfHour(digits, *hour)};
            text = all.weekdayNumber.replacingAll(text, u"$1");
        }
    }

    const auto detected = gatedDate(text, clock, detector);
    const auto parts = detected ? SnoozeCalendar::wallTime(clock, *detected) : std::nullopt;
    if (!parts) {
        return std::nullopt;
    }

    SnoozeDetectedDate result{InDays{0}, parts->hour, parts->minute, HourKind::typed, false, false};
    const bool hasTime =
        weekdayHour || all.colonTime.isFound(text) || all.atHour.isFound(text) || all.amPm.isFound(text);
    result.isToday = all.todayWords.isFound(text) && !all.tomorrowWord.isFound(text);
    if (result.isToday && all.eveningWord.isFound(text) && !hasTime) {
        result.hour = eveningHour;
        result.minute = 0;
        result.isEvening = true;
    } else if (weekdayHour) {
        result.hour = weekdayHour->hour;
        result.minute = 0;
        result.hourKind = weekdayHour->kind;
    } else if (all.dayPart.isFound(text) || all.amPm.isFound(text)) {
        // The detected hour and minute stand as they are.
    } else if (const auto colon = groups(all.colonTime, text)) {
        const auto hour = readNumber((*colon)[0]);
        const auto minute = readNumber((*colon)[1]);
        if (hour && minute && *hour <= lastHour && *minute < 60) {
            result.hour = static_cast<int32_t>(*hour);
            result.minute = static_cast<int32_t>(*minute);
            result.hourKind = kindOfHour((*colon)[0], *hour);
        } else {
            result.hourKind = HourKind::unset;
        }
    } else if (const auto at = groups(all.atHour, text)) {
        const auto hour = readNumber((*at)[0]);
        if (hour && *hour <= lastHour) {
            result.hour = static_cast<int32_t>(*hour);
            result.minute = 0;
            result.hourKind = kindOfHour((*at)[0], *hour);
        } else {
            result.hourKind = HourKind::unset;
        }
    } else if (result.hour == 12 && result.minute == 0) {
        result.hourKind = HourKind::unset; // the detector's time for a day named without one
    }

    if (all.month.isFound(text) || all.numericDate.isFound(text)) {
        const auto typed = typedMonthDay(text);
        OnDate onDate{typed ? typed->month : parts->day.month, typed ? typed->day : parts->day.day,
                      std::nullopt};
        if (all.year.isFound(text)) {
            onDate.year = parts->day.year;
        }
        result.day = onDate;
    } else if (all.weekday.isFound(text)) {
        std::optional<int32_t> named;
        for (std::size_t index = 0; index < all.weekdayWords.size(); ++index) {
            if (all.weekdayWords[index].isFound(text)) {
                if (named) {
                    return std::nullopt;
                }
                named = static_cast<int32_t>(index) + 1;
            }
        }
        if (!named || *named != parts->weekday) {
            return std::nullopt;
        }
        result.day = OnWeekday{*named, all.nextWeekday.isFound(text)};
    } else if (result.isToday || !hasLetterOrDigit(all.timeOnlyParts.replacingAll(text, u""))) {
        result.day = InDays{0};
    } else {
        result.day = InDays{clock.dayOffset(*detected)};
    }
    return result;
}

namespace {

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
        const int32_t lastYear = onDate.year ? firstYear : thisYear + 4;
        for (int32_t year = firstYear; year <= lastYear; ++year) {
            const auto built =
                SnoozeCalendar::moment(clock, CalendarDay{year, onDate.month, onDate.day}, hour, minute);
            const auto check = built ? SnoozeCalendar::wallTime(clock, *built) : std::nullopt;
            if (!check || check->day.month != onDate.month || check->day.day != onDate.day) {
                continue; // February 30 rolls over
            }
            if (onDate.year) {
                return built;
            }
            if (year == thisYear && today->day.month == onDate.month && today->day.day == onDate.day) {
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
        if (inDays.days != 0 || isAhead(candidate)) {
            return candidate;
        }
        if (date.hourKind == HourKind::bare && hour < 12) {
            const auto evening = dayAt(0, hour + pmHours, minute);
            if (isAhead(evening)) {
                return evening;
            }
        }
        if (date.isToday) {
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
        int64_t ahead = (onWeekday.number - today->weekday + 7) % 7;
        if (onWeekday.next) {
            const auto day = dayAt(ahead, hour, minute);
            const auto weekEnd = dayAt(SnoozeCalendar::daysLeftInWeek(clock), 0, 0);
            if (day && weekEnd && *day < *weekEnd) {
                ahead += 7;
            }
        } else if (ahead == 0) {
            const auto todayAt = dayAt(0, hour, minute);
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
    if (hourKind == HourKind::bare && hour <= 6) {
        atHour = hour + pmHours;
    } else if (hourKind == HourKind::unset) {
        atHour = SnoozeParser::defaultHour;
        atMinute = 0;
    }
    return std::visit(Resolver{*this, clock, atHour, atMinute}, day);
}

} // namespace kestrova
