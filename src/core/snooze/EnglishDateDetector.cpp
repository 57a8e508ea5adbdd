/*
 * Finds English day and time phrases in a text and turns each into a moment on the caller's clock.
 * The text is cut into words, digit runs and symbols, and PhraseReader walks these left to right,
 * reading a day, a time, or both in either order. Its readers take a token index and return a
 * value with the index after it, so they chain without a shared position. Days stay as worded
 * until moment resolves them through SnoozeCalendar. Words are compared exactly with lower-case
 * tables, so a capitalised word is not recognised. Only the day order of each locale is kept
 * between calls.
 */
#include "core/snooze/EnglishDateDetector.hpp"

#include "core/snooze/SnoozeCalendar.hpp"
#include "core/support/CountedMutex.hpp"
#include "core/support/ReadNumber.hpp"
#include "core/support/Text.hpp"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unicode/datefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/uchar.h>
#include <variant>

namespace kestrova {

namespace {

enum class TokenKind { word, number, symbol };

/// A run of letters (other scripts' digits included, so they never read as numbers), a run of
/// ASCII digits, or one other character; `spaced` when white space comes before it.
struct Token {
    TokenKind kind = TokenKind::symbol;
    int32_t start = 0;
    int32_t end = 0;
    icu::UnicodeString text;
    bool spaced = false;
};

bool isAsciiDigit(UChar32 scalar) {
    return scalar >= u'0' && scalar <= u'9';
}

TokenKind kindOf(UChar32 scalar) {
    if (isAsciiDigit(scalar)) {
        return TokenKind::number;
    }
    const bool alphanumeric =
        scalar < 0x80 ? kestrova::text::isLetter(static_cast<char32_t>(scalar)) : u_isalnum(scalar);
    return alphanumeric ? TokenKind::word : TokenKind::symbol;
}

// Makes one pass to find the runs and a second to attach their text. "9:30 pm" becomes 9, a colon,
// 30 and a spaced pm; white space yields no token and survives only as the flag of the token after
// it.
std::vector<Token> tokens(const icu::UnicodeString& text) {
    std::vector<Token> result;
    bool spaced = false;
    for (int32_t index = 0; index < text.length();) {
        const UChar32 scalar = text.char32At(index);
        const int32_t next = text.moveIndex32(index, 1);
        if (kestrova::text::isWhiteSpace(static_cast<char32_t>(scalar))) {
            spaced = true;
        } else {
            const TokenKind kind = kindOf(scalar);
            // Symbols never join, so "..." is three tokens and a reader can test one mark at a
            // time.
            const bool extends = !spaced && !result.empty() && kind != TokenKind::symbol &&
                                 result.back().kind == kind && result.back().end == index;
            if (extends) {
                result.back().end = next;
            } else {
                result.push_back(Token{kind, index, next, {}, spaced});
            }
            spaced = false;
        }
        index = next;
    }
    for (Token& token : result) {
        // A read-only alias of the text, which outlives the tokens: no copy per token.
        token.text.setTo(false, text.getBuffer() + token.start, token.end - token.start);
    }
    return result;
}

bool isWord(std::u16string_view word, const icu::UnicodeString& text) {
    return std::u16string_view(text.getBuffer(), static_cast<std::size_t>(text.length())) == word;
}

template <std::size_t N>
std::optional<int32_t> lookUp(const std::array<std::pair<std::u16string_view, int32_t>, N>& table,
                              const icu::UnicodeString& text) {
    for (const auto& [word, value] : table) {
        if (isWord(word, text)) {
            return value;
        }
    }
    return std::nullopt;
}

// Numbered from Sunday as 1, the way CivilCalendar fills WallTime::weekday, because
// PhraseReader::calendarDay subtracts one from the other.
constexpr std::array<std::pair<std::u16string_view, int32_t>, 7> weekdayNames{{
    {u"sunday", 1},
    {u"monday", 2},
    {u"tuesday", 3},
    {u"wednesday", 4},
    {u"thursday", 5},
    {u"friday", 6},
    {u"saturday", 7},
}};

constexpr std::array<std::pair<std::u16string_view, int32_t>, 24> monthNames{{
    {u"jan", 1},  {u"january", 1},  {u"feb", 2},    {u"february", 2},  {u"mar", 3},  {u"march", 3},
    {u"apr", 4},  {u"april", 4},    {u"may", 5},    {u"jun", 6},       {u"june", 6}, {u"jul", 7},
    {u"july", 7}, {u"aug", 8},      {u"august", 8}, {u"sep", 9},       {u"sept", 9}, {u"september", 9},
    {u"oct", 10}, {u"october", 10}, {u"nov", 11},   {u"november", 11}, {u"dec", 12}, {u"december", 12},
}};

/// Default hours of the parts of a day; `evening` makes a bare hour after them p.m.
struct DayPartName {
    std::u16string_view word;
    int32_t hour;
    bool evening;
};
constexpr std::array<DayPartName, 4> dayParts{{
    {u"morning", 9, false},
    {u"afternoon", 15, true},
    {u"evening", 19, true},
    {u"night", 20, true},
}};

// The hour for a day said without a time, and the hour at which dates are built to test whether
// they exist.
constexpr int32_t unsaidHour = 12;

struct RelativeDay {
    int64_t offset = 0;
};
struct WeekdayDay {
    int32_t number = 0;
    bool next = false;
};
// Held as read, with no range check: month 20 or February 30 can stand here until
// PhraseReader::calendarDay refuses it. No year means the next such day, counting today.
struct DatedDay {
    int32_t month = 0;
    int32_t day = 0;
    std::optional<int32_t> year;
};

// A day as worded, not yet resolved against the clock. The default hour and the evening flag come
// from words like "tonight" and matter in different cases: the first when no time is said, the
// second when a bare hour is.
struct Day {
    std::variant<RelativeDay, WeekdayDay, DatedDay> which;
    std::optional<int32_t> defaultHour;
    bool evening = false;
};

struct Time {
    int32_t hour = 0;
    int32_t minute = 0;
    /// 1 to 12 with no leading zero and no am or pm: p.m. after an evening word.
    bool bare = false;
};

// What a reader hands back: the value and the index of the first token it did not use. That index
// may equal the token count, so it has to be tested before a token is fetched with it.
template <typename T> struct Parsed {
    T value;
    std::size_t next = 0;
};

// A leading zero marks a 24-hour clock, so 09 stays in the morning while 9 may move to p.m.
bool isBareHour(const icu::UnicodeString& digits, int64_t hour) {
    return hour >= 1 && hour < 13 && digits.charAt(0) != u'0';
}

/// Whether short dates of `locale` put the day before the month; asked once per locale.
bool writesDayFirst(const icu::Locale& locale) {
    static CountedMutex mutex;
    static std::map<std::string, bool> known;
    const CountedLock lock(mutex);
    const auto found = known.find(locale.getName());
    if (found != known.end()) {
        return found->second;
    }
    // Month first also holds when ICU gives no format or one without a pattern to read. A pattern
    // of M/d/yy gives false, dd/MM/y gives true.
    bool dayFirst = false;
    const std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale));
    if (const auto* simple = dynamic_cast<const icu::SimpleDateFormat*>(format.get())) {
        icu::UnicodeString pattern;
        simple->toPattern(pattern);
        const int32_t day = pattern.indexOf(u'd');
        const int32_t month = pattern.indexOf(u'M');
        dayFirst = day >= 0 && month >= 0 && day < month;
    }
    known.emplace(locale.getName(), dayFirst);
    return dayFirst;
}

/// Reads the phrases starting at each token, left to right.
class PhraseReader {
public:
    // Keeps references only, so the tokens and the clock have to outlive the reader.
    PhraseReader(const std::vector<Token>& tokens, const SnoozeClock& clock)
        : tokens_(tokens), clock_(clock) {}

    // A start that yields no phrase costs one token, so "next jan 20" fails at "next" and is found
    // from "jan". A found phrase is skipped whole, so matches never overlap.
    std::vector<DateMatch> all() {
        std::vector<DateMatch> result;
        for (std::size_t index = 0; index < tokens_.size();) {
            const auto phrase = canStart(index) ? this->phrase(index) : std::nullopt;
            // A phrase running straight into more letters or digits is dropped, not shortened:
            // "today5" gives nothing, and the 5 in it cannot start a phrase either.
            if (!phrase || gluedAfter(phrase->next)) {
                ++index;
                continue;
            }
            result.push_back(DateMatch{tokens_[index].start,
                                       tokens_[phrase->next - 1].end - tokens_[index].start, phrase->value,
                                       0});
            index = phrase->next;
        }
        return result;
    }

private:
    const Token* at(std::size_t index) const { return index < tokens_.size() ? &tokens_[index] : nullptr; }

    bool isAlphanumeric(std::size_t index) const {
        const Token* token = at(index);
        return token && token->kind != TokenKind::symbol;
    }

    /// Not glued to a word or number before it, nor the tail of a number such as "1/2/3" or "1.5".
    bool canStart(std::size_t index) const {
        if (index == 0 || tokens_[index].spaced || !isAlphanumeric(index)) {
            return true;
        }
        // Looks two tokens back: in 1/2/3 the 2 and the 3 each follow a number and an unspaced
        // mark, so a failed read of the whole is not retried from its middle.
        const bool tailOfNumber = tokens_[index].kind == TokenKind::number && index >= 2 &&
                                  !tokens_[index - 1].spaced && tokens_[index - 2].kind == TokenKind::number;
        return !isAlphanumeric(index - 1) && !tailOfNumber;
    }

    bool gluedAfter(std::size_t next) const {
        return next < tokens_.size() && !tokens_[next].spaced && isAlphanumeric(next) &&
               isAlphanumeric(next - 1);
    }

    const icu::UnicodeString* word(std::size_t index) const {
        const Token* token = at(index);
        return token && token->kind == TokenKind::word ? &token->text : nullptr;
    }

    bool isWordAt(std::size_t index, std::u16string_view text) const {
        const auto* found = word(index);
        return found && isWord(text, *found);
    }

    bool isSpacedWordAt(std::size_t index, std::u16string_view text) const {
        return isWordAt(index, text) && tokens_[index].spaced;
    }

    bool isGluedSymbol(std::size_t index, char16_t symbol) const {
        const Token* token = at(index);
        return token && token->kind == TokenKind::symbol && !token->spaced && token->text.charAt(0) == symbol;
    }

    /// The digits of a number token of `minimum` to `maximum` digits.
    const icu::UnicodeString* digits(std::size_t index, int32_t minimum, int32_t maximum) const {
        // Other lengths give null. The callers ask for four digits at most, so the values fit an
        // int32_t after readNumber.
        const Token* token = at(index);
        if (!token || token->kind != TokenKind::number || token->text.length() < minimum ||
            token->text.length() > maximum) {
            return nullptr;
        }
        return &token->text;
    }

    // Tries a day with an optional time after it, then a time with an optional day, then "at" with
    // an hour, which must have a day. Once a day or a time has been read at the start, no later
    // form is tried, even if moment finds no answer.
    std::optional<Parsed<double>> phrase(std::size_t index) const {
        if (const auto day = this->day(index)) {
            std::size_t next = day->next;
            const bool saidAt = isSpacedWordAt(next, u"at");
            // The "at" joins the phrase only if a time follows: "tomorrow at home" matches just
            // "tomorrow", since without a time the end goes back to day->next.
            next += saidAt ? 1 : 0;
            std::optional<Parsed<Time>> time;
            if (at(next) && tokens_[next].spaced) {
                time = this->time(next);
                // A lone number is taken as an hour only after "at": "tomorrow at 5" sets the
                // hour, "tomorrow 5" does not.
                if (!time && saidAt) {
                    time = atHour(next);
                }
            }
            return moment(day->value, time ? std::optional(time->value) : std::nullopt,
                          time ? time->next : day->next);
        }
        // A time with no day beside it means today, with no step to tomorrow when that time has
        // passed.
        if (const auto time = this->time(index)) {
            const auto day = dayAfterTime(time->next);
            return day ? moment(day->value, time->value, day->next)
                       : moment(today(), time->value, time->next);
        }
        // Fails on "at 9 am tomorrow", as "am" is no day; the walk then moves on and reads the
        // phrase from the 9.
        if (isWordAt(index, u"at")) {
            const auto time = atHour(index + 1);
            const auto day = time ? dayAfterTime(time->next) : std::nullopt;
            if (day) {
                return moment(day->value, time->value, day->next);
            }
        }
        return std::nullopt;
    }

    /// A day after a time, with an optional "on" before it.
    std::optional<Parsed<Day>> dayAfterTime(std::size_t next) const {
        const std::size_t start = next + (isSpacedWordAt(next, u"on") ? 1 : 0);
        if (!at(start) || !tokens_[start].spaced) {
            return std::nullopt;
        }
        return day(start);
    }

    static Day today() { return Day{RelativeDay{0}, std::nullopt, false}; }

    std::optional<Parsed<double>> moment(const Day& day, std::optional<Time> time, std::size_t next) const;

    std::optional<Parsed<Day>> day(std::size_t index) const {
        const auto* text = word(index);
        if (!text) {
            return numericDay(index);
        }
        if (isWord(u"today", *text)) {
            return Parsed<Day>{{RelativeDay{0}, std::nullopt, false}, index + 1};
        }
        if (isWord(u"yesterday", *text)) {
            return Parsed<Day>{{RelativeDay{-1}, std::nullopt, false}, index + 1};
        }
        // The evening flag is set as well as the default hour, so "tonight" is 20:00 and "tonight
        // at 9" is 21:00.
        if (isWord(u"tonight", *text)) {
            return Parsed<Day>{{RelativeDay{0}, 20, true}, index + 1};
        }
        if (isWord(u"tomorrow", *text)) {
            return withDayPart({{RelativeDay{1}, std::nullopt, false}, index + 1});
        }
        // "This night" is not read, hence the exception for that part. Anything else after "this"
        // has to be a weekday, and "this friday" gives the same day as "friday".
        if (isWord(u"this", *text)) {
            for (const auto& part : dayParts) {
                if (part.word != u"night" && isSpacedWordAt(index + 1, part.word)) {
                    return Parsed<Day>{{RelativeDay{0}, part.hour, part.evening}, index + 2};
                }
            }
            return spacedWeekday(index + 1, false);
        }
        if (isWord(u"next", *text)) {
            return spacedWeekday(index + 1, true);
        }
        if (const auto weekday = lookUp(weekdayNames, *text)) {
            return withDayPart({{WeekdayDay{*weekday, false}, std::nullopt, false}, index + 1});
        }
        // A month needs a day number after it, so the verb in "may I" is no date.
        if (const auto month = lookUp(monthNames, *text)) {
            return monthFirst(index, *month);
        }
        return std::nullopt;
    }

    std::optional<Parsed<Day>> spacedWeekday(std::size_t index, bool next) const {
        const auto* text = word(index);
        if (!text || !tokens_[index].spaced) {
            return std::nullopt;
        }
        const auto weekday = lookUp(weekdayNames, *text);
        if (!weekday) {
            return std::nullopt;
        }
        return withDayPart({{WeekdayDay{*weekday, next}, std::nullopt, false}, index + 1});
    }

    /// The day with a part of the day after it ("tomorrow evening", "sunday night"), when one is.
    Parsed<Day> withDayPart(Parsed<Day> day) const {
        for (const auto& part : dayParts) {
            if (isSpacedWordAt(day.next, part.word)) {
                // Steps past the part so that a time can still follow: in "tomorrow evening at 8"
                // the flag survives and makes the hour 20.
                day.value.defaultHour = part.hour;
                day.value.evening = part.evening;
                ++day.next;
                break;
            }
        }
        return day;
    }

    /// "jan 20", "jan. 20th", "january 20, 2025".
    std::optional<Parsed<Day>> monthFirst(std::size_t index, int32_t month) const {
        std::size_t next = index + 1 + (isGluedSymbol(index + 1, u'.') ? 1 : 0);
        const auto* dayDigits = digits(next, 1, 2);
        if (!dayDigits || !tokens_[next].spaced) {
            return std::nullopt;
        }
        next = skippingOrdinal(next + 1);
        DatedDay dated{month, static_cast<int32_t>(readNumber(*dayDigits).value_or(0)), std::nullopt};
        // The comma is consumed only together with a year: "jan 20, 2025" is taken whole, while
        // "jan 20, maybe" stops after 20.
        const std::size_t yearAt = next + (isGluedSymbol(next, u',') ? 1 : 0);
        if (const auto year = spacedYear(yearAt)) {
            dated.year = *year;
            next = yearAt + 1;
        }
        return Parsed<Day>{{dated, std::nullopt, false}, next};
    }

    // Returns the index unchanged when no suffix is glued there, which dayThenMonth uses to tell
    // 5th from 5. The suffix is not matched to the number, so 2th passes.
    std::size_t skippingOrdinal(std::size_t index) const {
        for (const auto suffix : {u"st", u"nd", u"rd", u"th"}) {
            if (isWordAt(index, suffix) && !tokens_[index].spaced) {
                return index + 1;
            }
        }
        return index;
    }

    std::optional<int32_t> spacedYear(std::size_t index) const {
        const auto* year = digits(index, 4, 4);
        if (!year || !tokens_[index].spaced) {
            return std::nullopt;
        }
        return static_cast<int32_t>(*readNumber(*year));
    }

    std::optional<Parsed<Day>> numericDay(std::size_t index) const {
        const auto* first = digits(index, 1, 4);
        if (!first) {
            return std::nullopt;
        }
        if (first->length() <= 2) {
            if (const auto dayFirst = dayThenMonth(index)) {
                return dayFirst;
            }
        }
        return slashedOrDashed(index);
    }

    /// "20 jan", "20th jan 2025", "the 5th of january".
    std::optional<Parsed<Day>> dayThenMonth(std::size_t index) const {
        std::size_t next = skippingOrdinal(index + 1);
        // Allowed after an ordinal only: "5th of january" is read, "5 of january" is not.
        if (next > index + 1 && isSpacedWordAt(next, u"of")) {
            ++next;
        }
        const auto* monthWord = word(next);
        const auto month = monthWord && tokens_[next].spaced ? lookUp(monthNames, *monthWord) : std::nullopt;
        if (!month) {
            return std::nullopt;
        }
        DatedDay dated{*month, static_cast<int32_t>(*readNumber(tokens_[index].text)), std::nullopt};
        if (const auto year = spacedYear(next + 1)) {
            dated.year = *year;
            ++next;
        }
        return Parsed<Day>{{dated, std::nullopt, false}, next + 1};
    }

    /// "1/20", "1/20/25", "1/20/2025", "2025-01-20", "1-20"; the day first where the locale
    /// writes it first.
    std::optional<Parsed<Day>> slashedOrDashed(std::size_t index) const {
        const bool slashed = isGluedSymbol(index + 1, u'/');
        const bool dashed = isGluedSymbol(index + 1, u'-');
        const auto* second = digits(index + 2, 1, 2);
        // Blanks around the separator rule the form out, so "1 / 20" and "5 - 6" are no dates.
        if ((!slashed && !dashed) || !second || tokens_[index + 2].spaced) {
            return std::nullopt;
        }
        const char16_t separator = slashed ? u'/' : u'-';
        const auto& first = tokens_[index].text;
        const bool hasThird =
            isGluedSymbol(index + 3, separator) && digits(index + 4, 1, 4) && !tokens_[index + 4].spaced;
        const int32_t a = static_cast<int32_t>(*readNumber(first));
        const int32_t b = static_cast<int32_t>(*readNumber(*second));
        // Four digits and dashes mean year, month, day in every locale, and all three parts are
        // needed.
        if (dashed && first.length() == 4) {
            const auto* third = hasThird ? digits(index + 4, 1, 2) : nullptr;
            if (!third) {
                return std::nullopt;
            }
            return Parsed<Day>{
                {DatedDay{b, static_cast<int32_t>(*readNumber(*third)), a}, std::nullopt, false}, index + 5};
        }
        if (first.length() > 2) {
            return std::nullopt;
        }
        const bool dayFirst = writesDayFirst(clock_.locale());
        // For 1/20 this gives January 20 where the month comes first, and month 20 where the day
        // does, which calendarDay later refuses.
        DatedDay dated{dayFirst ? b : a, dayFirst ? a : b, std::nullopt};
        if (hasThird) {
            const auto& third = tokens_[index + 4].text;
            // Dashes with a third number work only with the year first, so 1-20-25 is refused, as
            // is a third number of one or three digits.
            if (dashed || (third.length() != 2 && third.length() != 4)) {
                return std::nullopt;
            }
            const auto year = static_cast<int32_t>(*readNumber(third));
            dated.year = third.length() == 2 ? 2000 + year : year;
            return Parsed<Day>{{dated, std::nullopt, false}, index + 5};
        }
        // 1-20 passes because 20 is no hour of a twelve-hour clock, and 01-05 because of its
        // leading zeros.
        if (dashed && isBareHour(first, a) && isBareHour(*second, b)) {
            return std::nullopt; // "9-5" is a range of hours
        }
        return Parsed<Day>{{dated, std::nullopt, false}, index + 3};
    }

    /// "9am", "9 pm", "9:30a.m.", "21:30", "midnight".
    std::optional<Parsed<Time>> time(std::size_t index) const {
        if (isWordAt(index, u"midnight")) {
            return Parsed<Time>{{0, 0, false}, index + 1};
        }
        const auto* hourDigits = digits(index, 1, 2);
        if (!hourDigits) {
            return std::nullopt;
        }
        const auto hour = *readNumber(*hourDigits);
        std::size_t next = index + 1;
        std::optional<int64_t> minute;
        if (isGluedSymbol(next, u':') && digits(next + 1, 2, 2) && !tokens_[next + 1].spaced) {
            minute = readNumber(tokens_[next + 1].text);
            next += 2;
        }
        if (minute && *minute >= 60) {
            return std::nullopt;
        }
        if (const auto marker = amPm(next)) {
            if (hour < 1 || hour > 12) {
                return std::nullopt;
            }
            // The remainder turns 12 into 0, so 12am is hour 0 and 12pm is pmHours itself; 9pm
            // adds pmHours to 9.
            const int32_t clockHour = static_cast<int32_t>(hour % 12) + (marker->value ? pmHours : 0);
            return Parsed<Time>{{clockHour, static_cast<int32_t>(minute.value_or(0)), false}, marker->next};
        }
        // Without am or pm the minutes are needed, so a plain 9 is no time, and hours run from 0
        // to 23.
        if (!minute || hour > 23) {
            return std::nullopt;
        }
        return Parsed<Time>{
            {static_cast<int32_t>(hour), static_cast<int32_t>(*minute), isBareHour(*hourDigits, hour)}, next};
    }

    /// "am", "pm", "a.m." or "p.m."; the value says p.m.
    std::optional<Parsed<bool>> amPm(std::size_t index) const {
        for (const bool pm : {false, true}) {
            if (isWordAt(index, pm ? u"pm" : u"am")) {
                return Parsed<bool>{pm, index + 1};
            }
            if (isWordAt(index, pm ? u"p" : u"a") && isGluedSymbol(index + 1, u'.') &&
                isWordAt(index + 2, u"m") && !tokens_[index + 2].spaced && isGluedSymbol(index + 3, u'.')) {
                return Parsed<bool>{pm, index + 4};
            }
        }
        return std::nullopt;
    }

    /// The hour after "at", which counts only beside a day.
    std::optional<Parsed<Time>> atHour(std::size_t index) const {
        const auto* hourDigits = digits(index, 1, 2);
        // With a colon the number belongs to a time such as 9:30, so a refused 9:75 is not cut
        // down to hour 9.
        if (!hourDigits || !tokens_[index].spaced || isGluedSymbol(index + 1, u':')) {
            return std::nullopt;
        }
        const auto hour = *readNumber(*hourDigits);
        if (hour > 23) {
            return std::nullopt;
        }
        return Parsed<Time>{{static_cast<int32_t>(hour), 0, isBareHour(*hourDigits, hour)}, index + 1};
    }

    std::optional<CalendarDay> calendarDay(const Day& day) const;
    std::optional<CalendarDay> nextOccurrence(const DatedDay& dated) const;

    const std::vector<Token>& tokens_;
    const SnoozeClock& clock_;
};

// Settles the day first, then the hour, and passes the index on untouched as the end of the
// phrase. No result here means no match at all, not a match without a date.
std::optional<Parsed<double>> PhraseReader::moment(const Day& day, std::optional<Time> time,
                                                   std::size_t next) const {
    const auto calendarDay = this->calendarDay(day);
    if (!calendarDay) {
        return std::nullopt;
    }
    int32_t hour = day.defaultHour.value_or(unsaidHour);
    int32_t minute = 0;
    if (time) {
        // Only hours below 12 move, so 12 never becomes 24. A bare 8 after an evening word turns
        // into 20, while 8pm arrives as 20 and is not bare.
        hour = time->hour + (time->bare && day.evening && time->hour < 12 ? pmHours : 0);
        minute = time->minute;
    }
    const auto moment = SnoozeCalendar::moment(clock_, *calendarDay, hour, minute);
    if (!moment) {
        return std::nullopt;
    }
    return Parsed<double>{*moment, next};
}

std::optional<CalendarDay> PhraseReader::calendarDay(const Day& day) const {
    if (const auto* relative = std::get_if<RelativeDay>(&day.which)) {
        return SnoozeCalendar::dayAfter(clock_, clock_.now(), relative->offset);
    }
    if (const auto* weekday = std::get_if<WeekdayDay>(&day.which)) {
        const auto& today = clock_.today();
        if (!today) {
            return std::nullopt;
        }
        // Adding 7 keeps the remainder from going negative: on a Wednesday (4), "monday" (2) gives
        // (2 - 4 + 7) % 7 = 5. The weekday of today gives 0, so it means today.
        int64_t ahead = (weekday->number - today->weekday + 7) % 7;
        // "Next" adds a week only to a day nearer than the count of days left: with 4 left, a day
        // 2 ahead becomes 9 ahead, and one 5 ahead stays.
        if (weekday->next && ahead < SnoozeCalendar::daysLeftInWeek(clock_)) {
            ahead += 7;
        }
        return SnoozeCalendar::dayAfter(clock_, clock_.now(), ahead);
    }
    const auto& dated = std::get<DatedDay>(day.which);
    if (!dated.year) {
        return nextOccurrence(dated);
    }
    const CalendarDay wanted{*dated.year, dated.month, dated.day};
    const auto built = SnoozeCalendar::moment(clock_, wanted, unsaidHour, 0);
    // Turning the moment back into a day shows whether the date exists, since a rolled-over one
    // comes back changed: February 30 returns as a day in March. A past date is accepted here, as
    // its year was said.
    const auto check = built ? SnoozeCalendar::wallTime(clock_, *built) : std::nullopt;
    if (!check || check->day != wanted) {
        return std::nullopt;
    }
    return wanted;
}

/// The first day with that month and day from today on; February 29 waits for a leap year.
std::optional<CalendarDay> PhraseReader::nextOccurrence(const DatedDay& dated) const {
    // Leap days can be eight years apart: from March 2096 the next is in 2104, as 2100 is no leap
    // year.
    constexpr int32_t yearsToLeapDay = 8;
    const auto& today = clock_.today();
    if (!today) {
        return std::nullopt;
    }
    for (int32_t year = today->day.year; year <= today->day.year + yearsToLeapDay; ++year) {
        const CalendarDay candidate{year, dated.month, dated.day};
        const auto built = SnoozeCalendar::moment(clock_, candidate, unsaidHour, 0);
        const auto check = built ? SnoozeCalendar::wallTime(clock_, *built) : std::nullopt;
        // Today itself counts. On May 10, "may 10" is today and "may 3" falls in the next year.
        const bool later = year > today->day.year || dated.month > today->day.month ||
                           (dated.month == today->day.month && dated.day >= today->day.day);
        if (check && check->day == candidate && later) {
            return candidate;
        }
    }
    // Reached by dates that exist in no year, such as April 31, after nine years have been tried.
    return std::nullopt;
}

} // namespace

std::vector<DateMatch> EnglishDateDetector::matches(const icu::UnicodeString& text,
                                                    const SnoozeClock& clock) const {
    const std::vector<Token> all = tokens(text);
    return PhraseReader(all, clock).all();
}

} // namespace kestrova
