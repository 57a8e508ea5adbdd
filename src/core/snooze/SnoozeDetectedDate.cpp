#include "core/snooze/SnoozeDetectedDate.hpp"

#include "core/snooze/PhraseText.hpp"
#include "core/snooze/SnoozeCalendar.hpp"
#include "core/snooze/SnoozeParser.hpp"
#include "core/support/ReadNumber.hpp"
#include "core/support/Text.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <unicode/uchar.h>

namespace kestrova {

namespace {

/// How the literals of a pattern rule out, on ASCII text, that it matches.
enum class Sift {
    /// Every match holds one of them.
    holding,
    /// A match starts the text with one of them.
    starting,
    /// They are the whole matches, words standing whole: the text needs no run of the pattern.
    wholeWords,
};

/// A pattern with literals that tell, for ASCII text, when it cannot match, so that most patterns
/// never run on a typed phrase.
struct Sifted {
    Regex pattern;
    std::vector<std::u16string_view> literals;
    Sift sift = Sift::holding;

    bool mayMatch(const PhraseText& text) const {
        switch (sift) {
        case Sift::holding:
            return text.mayHold(literals);
        case Sift::starting:
            return text.mayStartWith(literals);
        case Sift::wholeWords:
            return !text.isAscii() || std::any_of(literals.begin(), literals.end(),
                                                  [&](auto literal) { return text.hasWords(literal); });
        }
        return true;
    }

    bool isFound(const PhraseText& text) const {
        return mayMatch(text) &&
               ((sift == Sift::wholeWords && text.isAscii()) || pattern.isFound(text.text()));
    }

    std::optional<std::vector<icu::UnicodeString>> groups(const PhraseText& text) const {
        return mayMatch(text) ? SnoozeDetectedDate::groups(pattern, text.text()) : std::nullopt;
    }

    /// `text` with every match replaced by `replacement`, a template.
    PhraseText replacing(PhraseText text, const icu::UnicodeString& replacement) const {
        return mayMatch(text) ? PhraseText(pattern.replacingAll(text.text(), replacement)) : std::move(text);
    }
};

struct Replacement {
    Sifted pattern;
    icu::UnicodeString replacement;
};

Sifted siftedWords(const char* pattern, std::vector<std::u16string_view> words) {
    return Sifted{Regex{pattern}, std::move(words), Sift::wholeWords};
}

/// Every pattern of the reading, compiled once.
struct Patterns {
    Sifted bareAtHour{Regex{R"(^at (\d{1,2})$)"}, {u"at "}, Sift::starting};
    Sifted leadingFillers{Regex{R"(^(?:(?:at|on|by|until|till|til|for) )+)"},
                          {u"at ", u"on ", u"by ", u"until ", u"till ", u"til ", u"for "},
                          Sift::starting};
    Sifted weekdayNumber{
        Regex{R"(\b(monday|tuesday|wednesday|thursday|friday|saturday|sunday) (?:at )?(\d{1,2})$)"},
        {u"day "}};
    /// "tomorrow 9", "tonight 11": read as if "at" stood before the hour.
    Sifted relativeDayHour{Regex{R"(\b(today|tonight|tomorrow) ([1-9]|1[0-2])$)"},
                           {u"today ", u"tonight ", u"tomorrow "}};
    Sifted amPm{Regex{R"(\d ?(?:am|pm|a\.m\.|p\.m\.)(?![a-z]))"}, {u"am", u"pm", u"a.m.", u"p.m."}};
    Sifted dayPart = siftedWords(R"(\b(?:tonight|morning|afternoon|evening|night)\b)",
                                 {u"tonight", u"morning", u"afternoon", u"evening", u"night"});
    Sifted colonTime{Regex{R"(\b(\d{1,2}):(\d{2})\b)"}, {u":"}};
    Sifted atHour{Regex{R"(\bat (\d{1,2})\b(?!:))"}, {u"at "}};
    Sifted todayWords =
        siftedWords(R"(\b(?:today|tonight|this (?:morning|afternoon|evening))\b)",
                    {u"today", u"tonight", u"this morning", u"this afternoon", u"this evening"});
    Sifted tomorrowWord = siftedWords(R"(\btomorrow\b)", {u"tomorrow"});
    Sifted eveningWord = siftedWords(R"(\b(?:tonight|evening)\b)", {u"tonight", u"evening"});
    Sifted month = siftedWords(
        R"(\b(?:jan|january|feb|february|mar|march|apr|april|may|jun|june|jul|july|aug|august|sep|sept|)"
        R"(september|oct|october|nov|november|dec|december)\b)",
        {u"jan",  u"january",   u"feb",  u"february", u"mar",  u"march",    u"apr",    u"april",
         u"may",  u"jun",       u"june", u"jul",      u"july", u"aug",      u"august", u"sep",
         u"sept", u"september", u"oct",  u"october",  u"nov",  u"november", u"dec",    u"december"});
    Sifted numericDate{Regex{R"(\b\d{1,4}[/-]\d{1,2}(?:[/-]\d{1,4})?\b)"}, {u"/", u"-"}};
    Sifted year{Regex{R"(\b\d{4}\b|\b\d{1,2}[/-]\d{1,2}[/-]\d{2,4}\b)"},
                {u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9"}};
    Regex monthDay{
        R"(\b(jan|january|feb|february|mar|march|apr|april|may|jun|june|jul|july|aug|august|sep|sept|)"
        R"(september|oct|october|nov|november|dec|december)\.? (\d{1,2})(?:st|nd|rd|th)?\b)"};
    Regex dayMonth{
        R"(\b(\d{1,2})(?:st|nd|rd|th)? (jan|january|feb|february|mar|march|apr|april|may|jun|june|)"
        R"(jul|july|aug|august|sep|sept|september|oct|october|nov|november|dec|december)\b)"};
    Sifted weekday =
        siftedWords(R"(\b(?:monday|tuesday|wednesday|thursday|friday|saturday|sunday)\b)",
                    {u"monday", u"tuesday", u"wednesday", u"thursday", u"friday", u"saturday", u"sunday"});
    Sifted nextWeekday =
        siftedWords(R"(\bnext (?:monday|tuesday|wednesday|thursday|friday|saturday|sunday)\b)",
                    {u"next monday", u"next tuesday", u"next wednesday", u"next thursday", u"next friday",
                     u"next saturday", u"next sunday"});
    Regex timeOnlyParts{R"(\d{1,2}(?::\d{2})? ?(?:am|pm|a\.m\.|p\.m\.)|\b\d{1,2}:\d{2}\b|)"
                        R"(\b(?:at|this|tonight|morning|afternoon|evening|night)\b)"};
    /// Sunday first: the position plus 1 is the weekday number.
    std::array<Sifted, 7> weekdayWords{
        siftedWords(R"(\bsunday\b)", {u"sunday"}),     siftedWords(R"(\bmonday\b)", {u"monday"}),
        siftedWords(R"(\btuesday\b)", {u"tuesday"}),   siftedWords(R"(\bwednesday\b)", {u"wednesday"}),
        siftedWords(R"(\bthursday\b)", {u"thursday"}), siftedWords(R"(\bfriday\b)", {u"friday"}),
        siftedWords(R"(\bsaturday\b)", {u"saturday"})};
    std::array<Replacement, 9> replacements{
        Replacement{siftedWords(R"(\b(?:tues|tue)\b)", {u"tues", u"tue"}), u"tuesday"},
        Replacement{siftedWords(R"(\bweds?\b)", {u"wed", u"weds"}), u"wednesday"},
        Replacement{siftedWords(R"(\b(?:thurs|thur|thu)\b)", {u"thurs", u"thur", u"thu"}), u"thursday"},
        Replacement{siftedWords(R"(\bfri\b)", {u"fri"}), u"friday"},
        Replacement{siftedWords(R"(\bsat\b)", {u"sat"}), u"saturday"},
        Replacement{siftedWords(R"(\bsun\b)", {u"sun"}), u"sunday"},
        Replacement{siftedWords(R"(\bmon\b)", {u"mon"}), u"monday"},
        Replacement{siftedWords(R"(\b(?:tmrw|tmrow|tmr|tmw|tomorow|tommorow|tommorrow)\b)",
                                {u"tmrw", u"tmrow", u"tmr", u"tmw", u"tomorow", u"tommorow", u"tommorrow"}),
                    u"tomorrow"},
        Replacement{siftedWords(R"(\bnoon\b)", {u"noon"}), u"12pm"},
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

/// Whether every word (maximal run of letters and digits) of `text` from `from` to `to` is a
/// filler.
bool hasOnlyFillers(const icu::UnicodeString& text, int32_t from, int32_t to) {
    int32_t wordStart = -1;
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
    if (!hasOnlyFillers(text, 0, match.utf16Start) || !hasOnlyFillers(text, end, text.length())) {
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
    return readUtf16(utf16(normalizedText), clock, detector);
}

std::optional<SnoozeDetectedDate> SnoozeDetectedDate::readUtf16(const icu::UnicodeString& normalizedText,
                                                                const SnoozeClock& clock,
                                                                const DateDetector& detector) {
    const auto& all = patterns();
    PhraseText phrase(normalizedText);

    // "at 5" alone is read here; the detector is not asked.
    if (const auto atHour = all.bareAtHour.groups(phrase)) {
        const auto hour = readNumber((*atHour)[0]);
        if (!hour || *hour > lastHour) {
            return std::nullopt;
        }
        return SnoozeDetectedDate{
            InDays{0}, static_cast<int32_t>(*hour), 0, kindOfHour((*atHour)[0], *hour), false, false};
    }

    phrase = all.leadingFillers.replacing(std::move(phrase), u"");
    for (const auto& [pattern, replacement] : all.replacements) {
        phrase = pattern.replacing(std::move(phrase), replacement);
    }
    if (phrase.text().isEmpty()) {
        return std::nullopt;
    }
    phrase = all.relativeDayHour.replacing(std::move(phrase), u"$1 at $2");

    // "friday at 3": the hour is ours to read, the detector sees "friday".
    std::optional<SaidHour> weekdayHour;
    const auto weekdayMatch = all.weekdayNumber.mayMatch(phrase)
                                  ? all.weekdayNumber.pattern.firstMatch(phrase.text())
                                  : std::nullopt;
    if (weekdayMatch) {
        const icu::UnicodeString digits = weekdayMatch->group(2);
        if (const auto hour = readNumber(digits)) {
            const bool zeroLed = digits.length() == 2 && digits.charAt(0) == u'0';
            if (!zeroLed && (*hour < 1 || *hour > 12)) {
                return std::nullopt;
            }
            weekdayHour = SaidHour{static_cast<int32_t>(*hour), kindOfHour(digits, *hour)};
            phrase = all.weekdayNumber.replacing(std::move(phrase), u"$1");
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
    } else if (const auto colon = all.colonTime.groups(phrase)) {
        const auto hour = readNumber((*colon)[0]);
        const auto minute = readNumber((*colon)[1]);
        if (hour && minute && *hour <= lastHour && *minute < 60) {
            result.hour = static_cast<int32_t>(*hour);
            result.minute = static_cast<int32_t>(*minute);
            result.hourKind = kindOfHour((*colon)[0], *hour);
        } else {
            result.hourKind = HourKind::unset;
        }
    } else if (const auto at = all.atHour.groups(phrase)) {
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

    if (all.month.isFound(phrase) || all.numericDate.isFound(phrase)) {
        const auto typed = typedMonthDay(text);
        OnDate onDate{typed ? typed->month : parts->day.month, typed ? typed->day : parts->day.day,
                      std::nullopt};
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
                named = static_cast<int32_t>(index) + 1;
            }
        }
        if (!named || *named != parts->weekday) {
            return std::nullopt;
        }
        result.day = OnWeekday{*named, all.nextWeekday.isFound(phrase)};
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
