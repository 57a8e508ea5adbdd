/*
 * Finds by hand, in plain text, what the snooze patterns match, without running a regular
 * expression. Most scans test one start after another and return at the first success; those tied
 * to the start of the text refuse a later `from`. At each start, alternatives are tried in a fixed
 * order, longer digit runs first, because the first success decides the span and groups returned.
 * No state is kept between calls. Words arrive as literal lists numbered in the order the
 * pattern's literal groups open, so reordering those groups changes what a scan reads.
 */
#include "core/snooze/PhraseScans.hpp"

#include <algorithm>
#include <array>

namespace kestrova::PhraseScans {

namespace {

bool isDigit(char16_t unit) {
    return unit >= u'0' && unit <= u'9';
}

// These are the ASCII characters that "\w" covers, and "\b" is defined by them, so "_" and upper
// case count even where a scan looks for neither.
bool isWordUnit(char16_t unit) {
    return isDigit(unit) || (unit >= u'a' && unit <= u'z') || (unit >= u'A' && unit <= u'Z') || unit == u'_';
}

bool isSeparator(char16_t unit) {
    return unit == u'/' || unit == u'-';
}

/// The choices a pattern tries at one point, in its order, without allocating.
class Choices {
public:
    // Order of adding is order of trying. Values past the eighth are dropped; the longest digit
    // list asked for here has seven, in the shorthand scan.
    void add(std::size_t value) {
        if (count_ < values_.size()) {
            values_[count_++] = value;
        }
    }
    bool empty() const { return count_ == 0; }
    const std::size_t* begin() const { return values_.data(); }
    const std::size_t* end() const { return values_.data() + count_; }

private:
    std::array<std::size_t, 8> values_{};
    std::size_t count_ = 0;
};

RegexSpan span(std::size_t start, std::size_t end) {
    return {static_cast<int32_t>(start), static_cast<int32_t>(end)};
}

/// Plain text as the patterns read it; past either end there is no character.
class Plain {
public:
    explicit Plain(std::u16string_view text) : text_(text) {}

    std::size_t size() const { return text_.size(); }
    // The zero returned past the end is no digit, word character or separator, so scans can look
    // ahead without checking the size first.
    char16_t at(std::size_t index) const { return index < text_.size() ? text_[index] : u'\0'; }
    bool isDigitAt(std::size_t index) const { return isDigit(at(index)); }
    /// "\b": a word character on one side of `index` only.
    bool isBoundary(std::size_t index) const {
        // At 0 and at the end the missing side counts as no word character, so "9" has a boundary
        // at 0 and at 1.
        return (index > 0 && isWordUnit(at(index - 1))) != isWordUnit(at(index));
    }
    bool holds(std::size_t index, std::u16string_view literal) const {
        // The range check comes first because substr throws when the index is past the end; an
        // index equal to the size is allowed and gives an empty rest.
        return index <= text_.size() && text_.substr(index).starts_with(literal);
    }
    // Compares the whole rest of the text and not a prefix, which does the work of an end anchor:
    // "min" does not fit when the rest is "mins".
    bool isRest(std::size_t index, const PatternLiterals::Texts& texts) const {
        return index <= text_.size() &&
               std::find(texts.begin(), texts.end(), text_.substr(index)) != texts.end();
    }
    /// The digit counts "\d{least,most}" tries at `index`, most first; none when there are too few.
    Choices digitCounts(std::size_t index, std::size_t least, std::size_t most) const {
        std::size_t count = 0;
        while (count < most && isDigitAt(index + count)) {
            ++count;
        }
        Choices counts;
        // For "2025" with 1 to 2 digits this gives 2, then 1. The test for zero keeps the unsigned
        // count from wrapping round if `least` were 0.
        for (; count >= least && count > 0; --count) {
            counts.add(count);
        }
        return counts;
    }
    /// Where " ?" may end when it starts at `index`, the space first.
    Choices afterOptionalSpace(std::size_t index) const {
        Choices ends;
        if (at(index) == u' ') {
            ends.add(index + 1);
        }
        ends.add(index);
        return ends;
    }

private:
    std::u16string_view text_;
};

/// The first match of `atPosition` trying each start from `from` on, as a regular expression's
/// search does.
template <typename AtPosition>
std::optional<PhraseMatch> first(std::u16string_view text, std::size_t from, AtPosition atPosition) {
    const Plain plain(text);
    // Starts stop before the end of the text, so empty text, or a `from` at or past the end, gives
    // no match.
    for (std::size_t start = from; start < text.size(); ++start) {
        if (auto match = atPosition(plain, start)) {
            return match;
        }
    }
    return std::nullopt;
}

/// "\d{1,2}:\d{2}\b" at `start`: where the minutes end.
std::optional<std::size_t> clockTimeEnd(const Plain& text, std::size_t start) {
    // For "9:30" the count is 1, the colon is at 1 and the result is 4. "9:305" fails, since no
    // boundary lies between the last two digits.
    for (const auto count : text.digitCounts(start, 1, 2)) {
        const std::size_t colon = start + count;
        if (text.at(colon) == u':' && text.isDigitAt(colon + 1) && text.isDigitAt(colon + 2) &&
            text.isBoundary(colon + 3)) {
            return colon + 3;
        }
    }
    return std::nullopt;
}

/// The first of `words` at `start` that ends on a word boundary.
const std::u16string* wordEndingAtBoundary(const Plain& text, std::size_t start,
                                           const PatternLiterals::Texts& words) {
    // Comparing the first character rejects most words before the longer comparison.
    const char16_t initial = text.at(start);
    // A word that fits but runs on is passed over: in "tues", "tue" has no boundary after it, so a
    // later "tues" in the list can still be found.
    for (const auto& word : words) {
        if (!word.empty() && word.front() == initial && text.holds(start, word) &&
            text.isBoundary(start + word.size())) {
            return &word;
        }
    }
    return nullptr;
}

} // namespace

std::optional<PhraseMatch> wholeWords(std::u16string_view text, std::size_t from, const Literals& literals) {
    return first(text, from, [&](const Plain& plain, std::size_t start) -> std::optional<PhraseMatch> {
        // A boundary also lies at the end of a word, where a space may follow, so the character
        // itself has to be a word character. The words all start with a letter or digit, so no
        // match is lost.
        if (!isWordUnit(plain.at(start)) || !plain.isBoundary(start)) {
            return std::nullopt;
        }
        const auto* word = wordEndingAtBoundary(plain, start, literals.at(0));
        return word ? std::optional(PhraseMatch{span(start, start + word->size())}) : std::nullopt;
    });
}

// Matches the whole text as an optional lead-in, then a count or an article, then a unit, read
// from lists 0, 1 and 2. Groups are digits, article and unit; whichever of the first two was not
// used keeps its default span. With "in ", "an" and "hour" in the lists, "in an hour" gives the
// article 3 to 5 and the unit 6 to 10.
std::optional<PhraseMatch> shorthand(std::u16string_view text, std::size_t from, const Literals& literals) {
    if (from > 0) {
        return std::nullopt;
    }
    const Plain plain(text);
    const auto& units = literals.at(2);
    const auto withUnit = [&](RegexSpan digits, RegexSpan article,
                              std::size_t unit) -> std::optional<PhraseMatch> {
        if (!plain.isRest(unit, units)) {
            return std::nullopt;
        }
        return PhraseMatch{span(0, text.size()), {digits, article, span(unit, text.size())}};
    };
    const auto countAndUnit = [&](std::size_t start) -> std::optional<PhraseMatch> {
        // The unit must be the entire rest, so shorter counts are tried when a longer one fails.
        // For "10 m" the count is 2 and the unit is looked for at 3, then at 2 with the space left
        // in.
        for (const auto count : plain.digitCounts(start, 1, 7)) {
            for (const auto unit : plain.afterOptionalSpace(start + count)) {
                if (auto match = withUnit(span(start, start + count), {}, unit)) {
                    return match;
                }
            }
        }
        for (const auto& article : literals.at(1)) {
            const std::size_t space = start + article.size();
            if (plain.holds(start, article) && plain.at(space) == u' ') {
                if (auto match = withUnit({}, span(start, space), space + 1)) {
                    return match;
                }
            }
        }
        return std::nullopt;
    };
    // The lead-in is optional: when nothing fits after it, the text is read again from 0 as if it
    // had none.
    for (const auto& in : literals.at(0)) {
        if (plain.holds(0, in)) {
            if (auto match = countAndUnit(in.size())) {
                return match;
            }
        }
    }
    return countAndUnit(0);
}

std::optional<PhraseMatch> bareAtHour(std::u16string_view text, std::size_t from,
                                      const Literals& /*literals*/) {
    const Plain plain(text);
    constexpr std::u16string_view at = u"at ";
    if (from > 0 || !plain.holds(0, at)) {
        return std::nullopt;
    }
    // The digits have to reach the end of the text: "at 10" fits as 3 + 2 = 5, while "at 100"
    // gives 5 or 4 against a size of 6 and fails.
    for (const auto count : plain.digitCounts(at.size(), 1, 2)) {
        if (at.size() + count == text.size()) {
            return PhraseMatch{span(0, text.size()), {span(at.size(), text.size())}};
        }
    }
    return std::nullopt;
}

std::optional<PhraseMatch> leadingFillers(std::u16string_view text, std::size_t from,
                                          const Literals& literals) {
    if (from > 0) {
        return std::nullopt;
    }
    const Plain plain(text);
    const auto& fillers = literals.at(0);
    std::size_t end = 0;
    // Takes fillers one after another, each starting where the last ended. Empty words are skipped
    // because they would match without moving `end` and the loop would not finish.
    for (;;) {
        const auto filler = std::find_if(fillers.begin(), fillers.end(), [&](const auto& word) {
            return !word.empty() && plain.holds(end, word);
        });
        if (filler == fillers.end()) {
            break;
        }
        end += filler->size();
    }
    // No filler at all is no match, so the result is not an empty span.
    return end > 0 ? std::optional(PhraseMatch{span(0, end)}) : std::nullopt;
}

std::optional<PhraseMatch> weekdayNumber(std::u16string_view text, std::size_t from,
                                         const Literals& literals) {
    return first(text, from, [&](const Plain& plain, std::size_t start) -> std::optional<PhraseMatch> {
        if (!plain.isBoundary(start)) {
            return std::nullopt;
        }
        // The hour has to end the text, and the groups are the weekday and the hour. In "friday 9"
        // the weekday is 0 to 6 and the hour 7 to 8.
        const auto hourAtEnd = [&](const std::u16string& weekday,
                                   std::size_t hour) -> std::optional<PhraseMatch> {
            for (const auto count : plain.digitCounts(hour, 1, 2)) {
                if (hour + count == text.size()) {
                    return PhraseMatch{span(start, text.size()),
                                       {span(start, start + weekday.size()), span(hour, text.size())}};
                }
            }
            return std::nullopt;
        };
        for (const auto& weekday : literals.at(0)) {
            const std::size_t space = start + weekday.size();
            // The space after the weekday also stops a short form from matching inside a longer
            // one, such as "fri" in "friday".
            if (!plain.holds(start, weekday) || plain.at(space) != u' ') {
                continue;
            }
            for (const auto& at : literals.at(1)) {
                if (plain.holds(space + 1, at)) {
                    if (auto match = hourAtEnd(weekday, space + 1 + at.size())) {
                        return match;
                    }
                }
            }
            // Tried after the words of list 1, as they are optional between weekday and hour.
            if (auto match = hourAtEnd(weekday, space + 1)) {
                return match;
            }
        }
        return std::nullopt;
    });
}

std::optional<PhraseMatch> relativeDayHour(std::u16string_view text, std::size_t from,
                                           const Literals& literals) {
    return first(text, from, [&](const Plain& plain, std::size_t start) -> std::optional<PhraseMatch> {
        if (!plain.isBoundary(start)) {
            return std::nullopt;
        }
        for (const auto& day : literals.at(0)) {
            // `hour` counts the space after the day, so `hour - 1` is where that space must be.
            const std::size_t hour = start + day.size() + 1;
            if (!plain.holds(start, day) || plain.at(hour - 1) != u' ') {
                continue;
            }
            const char16_t digit = plain.at(hour);
            // Takes hours 1 to 12 without a leading zero, and they have to end the text. In
            // "tomorrow 12" the hour is at 9 and 9 + 2 is the size, 11; "tomorrow 13" and
            // "tomorrow 0" fail.
            const bool oneDigit = digit >= u'1' && digit <= u'9' && hour + 1 == text.size();
            const bool tenToTwelve = digit == u'1' && plain.at(hour + 1) >= u'0' &&
                                     plain.at(hour + 1) <= u'2' && hour + 2 == text.size();
            if (oneDigit || tenToTwelve) {
                return PhraseMatch{span(start, text.size()),
                                   {span(start, start + day.size()), span(hour, text.size())}};
            }
        }
        return std::nullopt;
    });
}

std::optional<PhraseMatch> amPm(std::u16string_view text, std::size_t from, const Literals& literals) {
    return first(text, from, [&](const Plain& plain, std::size_t start) -> std::optional<PhraseMatch> {
        // One digit before the marker is enough and no boundary is asked for, so with "am" in the
        // list "10am" matches from its second digit, 1 to 4. The span shows that a marker is
        // there, not the full hour.
        if (!plain.isDigitAt(start)) {
            return std::nullopt;
        }
        for (const auto marker : plain.afterOptionalSpace(start + 1)) {
            for (const auto& word : literals.at(0)) {
                // A letter straight after the marker means it is the start of a longer word, as
                // "am" is in "9 amber".
                const char16_t after = plain.at(marker + word.size());
                if (plain.holds(marker, word) && !(after >= u'a' && after <= u'z')) {
                    return PhraseMatch{span(start, marker + word.size())};
                }
            }
        }
        return std::nullopt;
    });
}

std::optional<PhraseMatch> colonTime(std::u16string_view text, std::size_t from,
                                     const Literals& /*literals*/) {
    return first(text, from, [&](const Plain& plain, std::size_t start) -> std::optional<PhraseMatch> {
        if (!plain.isBoundary(start)) {
            return std::nullopt;
        }
        const auto end = clockTimeEnd(plain, start);
        if (!end) {
            return std::nullopt;
        }
        // Minutes take two digits and the colon one, so both groups can be counted back from the
        // end: "21:30" ends at 5, giving hours 0 to 2 and minutes 3 to 5.
        return PhraseMatch{span(start, *end), {span(start, *end - 3), span(*end - 2, *end)}};
    });
}

std::optional<PhraseMatch> atHour(std::u16string_view text, std::size_t from, const Literals& /*literals*/) {
    return first(text, from, [&](const Plain& plain, std::size_t start) -> std::optional<PhraseMatch> {
        constexpr std::u16string_view at = u"at ";
        if (!plain.isBoundary(start) || !plain.holds(start, at)) {
            return std::nullopt;
        }
        const std::size_t hour = start + at.size();
        for (const auto count : plain.digitCounts(hour, 1, 2)) {
            // A colon is a boundary too, so it is refused by name; otherwise "at 9:30" would match
            // as "at 9" and lose its minutes.
            if (plain.isBoundary(hour + count) && plain.at(hour + count) != u':') {
                return PhraseMatch{span(start, hour + count), {span(hour, hour + count)}};
            }
        }
        return std::nullopt;
    });
}

std::optional<PhraseMatch> numericDate(std::u16string_view text, std::size_t from,
                                       const Literals& /*literals*/) {
    // The two separators are tested apart and need not be the same character. No group is filled,
    // so the caller gets just the span.
    return first(text, from, [&](const Plain& plain, std::size_t start) -> std::optional<PhraseMatch> {
        if (!plain.isBoundary(start)) {
            return std::nullopt;
        }
        for (const auto first : plain.digitCounts(start, 1, 4)) {
            const std::size_t second = start + first + 1;
            if (!isSeparator(plain.at(second - 1))) {
                continue;
            }
            for (const auto secondCount : plain.digitCounts(second, 1, 2)) {
                const std::size_t third = second + secondCount + 1;
                if (isSeparator(plain.at(third - 1))) {
                    // Three parts are tried before two, so "1/20/25" gives 0 to 7 and not the
                    // shorter "1/20".
                    for (const auto thirdCount : plain.digitCounts(third, 1, 4)) {
                        if (plain.isBoundary(third + thirdCount)) {
                            return PhraseMatch{span(start, third + thirdCount)};
                        }
                    }
                }
                // Reached when no third part fits. `third - 1` is the end of the second part: for
                // "1/20/12345" no boundary follows up to four digits of the last part, so the
                // match is "1/20", 0 to 4.
                if (plain.isBoundary(third - 1)) {
                    return PhraseMatch{span(start, third - 1)};
                }
            }
        }
        return std::nullopt;
    });
}

std::optional<PhraseMatch> year(std::u16string_view text, std::size_t from, const Literals& /*literals*/) {
    return first(text, from, [&](const Plain& plain, std::size_t start) -> std::optional<PhraseMatch> {
        if (!plain.isBoundary(start)) {
            return std::nullopt;
        }
        // Four digits standing alone come before the three-part form, so "2025-01-20" gives just 0
        // to 4, the "-" being a boundary.
        if (!plain.digitCounts(start, 4, 4).empty() && plain.isBoundary(start + 4)) {
            return PhraseMatch{span(start, start + 4)};
        }
        for (const auto first : plain.digitCounts(start, 1, 2)) {
            const std::size_t second = start + first + 1;
            if (!isSeparator(plain.at(second - 1))) {
                continue;
            }
            for (const auto secondCount : plain.digitCounts(second, 1, 2)) {
                const std::size_t third = second + secondCount + 1;
                if (!isSeparator(plain.at(third - 1))) {
                    continue;
                }
                // The last part needs at least two digits: "1/20/25" matches as a whole, 0 to 7,
                // but "1/20/5" does not, and there is no two-part form to fall back on.
                for (const auto thirdCount : plain.digitCounts(third, 2, 4)) {
                    if (plain.isBoundary(third + thirdCount)) {
                        return PhraseMatch{span(start, third + thirdCount)};
                    }
                }
            }
        }
        return std::nullopt;
    });
}

// Reads months from list 0 and day endings from list 1; the groups are the month without its dot
// and the day without its ending. With "jan" and "th" in the lists, "jan. 20th" gives 0 to 9 with
// groups 0 to 3 and 5 to 7.
std::optional<PhraseMatch> monthDay(std::u16string_view text, std::size_t from, const Literals& literals) {
    return first(text, from, [&](const Plain& plain, std::size_t start) -> std::optional<PhraseMatch> {
        if (!plain.isBoundary(start)) {
            return std::nullopt;
        }
        for (const auto& month : literals.at(0)) {
            const std::size_t monthEnd = start + month.size();
            if (!plain.holds(start, month)) {
                continue;
            }
            // Holds the places where the space may be: after a dot if there is one, then straight
            // after the month.
            Choices dots;
            if (plain.at(monthEnd) == u'.') {
                dots.add(monthEnd + 1);
            }
            dots.add(monthEnd);
            for (const auto space : dots) {
                if (plain.at(space) != u' ') {
                    continue;
                }
                const std::size_t day = space + 1;
                for (const auto count : plain.digitCounts(day, 1, 2)) {
                    const std::size_t dayEnd = day + count;
                    const PhraseMatch found{{}, {span(start, monthEnd), span(day, dayEnd)}};
                    if (const auto* ordinal = wordEndingAtBoundary(plain, dayEnd, literals.at(1))) {
                        return PhraseMatch{span(start, dayEnd + ordinal->size()), found.groups};
                    }
                    // Without an ending the day must stop at a boundary. In "jan 2025" neither
                    // "20" nor "2" does, so a year is not taken for a day.
                    if (plain.isBoundary(dayEnd)) {
                        return PhraseMatch{span(start, dayEnd), found.groups};
                    }
                }
            }
        }
        return std::nullopt;
    });
}

// Here the day endings are list 0 and the months list 1, the reverse of the month-first scan, and
// the day is the first group. With "jan" in the list, "20 jan" gives the day 0 to 2 and the month
// 3 to 6.
std::optional<PhraseMatch> dayMonth(std::u16string_view text, std::size_t from, const Literals& literals) {
    return first(text, from, [&](const Plain& plain, std::size_t start) -> std::optional<PhraseMatch> {
        if (!plain.isBoundary(start)) {
            return std::nullopt;
        }
        for (const auto count : plain.digitCounts(start, 1, 2)) {
            const std::size_t dayEnd = start + count;
            Choices spaces;
            // Each ending that fits is kept, not just the first, because a shorter one may fit
            // without a space after it while a longer one has it.
            for (const auto& ordinal : literals.at(0)) {
                if (plain.holds(dayEnd, ordinal)) {
                    spaces.add(dayEnd + ordinal.size());
                }
            }
            spaces.add(dayEnd);
            for (const auto space : spaces) {
                if (plain.at(space) != u' ') {
                    continue;
                }
                if (const auto* month = wordEndingAtBoundary(plain, space + 1, literals.at(1))) {
                    const std::size_t monthEnd = space + 1 + month->size();
                    return PhraseMatch{span(start, monthEnd),
                                       {span(start, dayEnd), span(space + 1, monthEnd)}};
                }
            }
        }
        return std::nullopt;
    });
}

std::optional<PhraseMatch> timeOnlyParts(std::u16string_view text, std::size_t from,
                                         const Literals& literals) {
    return first(text, from, [&](const Plain& plain, std::size_t start) -> std::optional<PhraseMatch> {
        // A time with a marker is tried first and, unlike the forms below, needs no boundary at
        // its start or end. With "pm" in list 0, "9:30 pm" has its time end at 4, the marker at 5
        // and the match end at 7.
        for (const auto count : plain.digitCounts(start, 1, 2)) {
            const std::size_t hourEnd = start + count;
            Choices timeEnds;
            if (plain.at(hourEnd) == u':' && plain.isDigitAt(hourEnd + 1) && plain.isDigitAt(hourEnd + 2)) {
                timeEnds.add(hourEnd + 3);
            }
            // The hour alone is tried as well, for times without minutes.
            timeEnds.add(hourEnd);
            for (const auto timeEnd : timeEnds) {
                for (const auto marker : plain.afterOptionalSpace(timeEnd)) {
                    for (const auto& word : literals.at(0)) {
                        if (plain.holds(marker, word)) {
                            return PhraseMatch{span(start, marker + word.size())};
                        }
                    }
                }
            }
        }
        // From here on the start must be a boundary, so a clock time or a word from list 1 is not
        // picked out of the middle of a longer run.
        if (!plain.isBoundary(start)) {
            return std::nullopt;
        }
        if (const auto end = clockTimeEnd(plain, start)) {
            return PhraseMatch{span(start, *end)};
        }
        const auto* word = wordEndingAtBoundary(plain, start, literals.at(1));
        return word ? std::optional(PhraseMatch{span(start, start + word->size())}) : std::nullopt;
    });
}

} // namespace kestrova::PhraseScans
