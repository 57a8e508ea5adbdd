/*
 * Holds the table of text patterns used to read date phrases, built once and shared. Some entries
 * pair a regular expression with a PhraseScans function, others are word lists built from the
 * expression alone through wholeWords. Besides patterns that find times, days, months and years,
 * the table has replacements that turn short or misspelt words into the full words the other
 * patterns look for.
 */
#include "core/snooze/SnoozePatterns.hpp"

#include "core/snooze/PhraseScans.hpp"

namespace kestrova {

namespace {
PhrasePattern words(const char* pattern) {
    return PhrasePattern::wholeWords(pattern);
}

// Entries are designated initialisers, so they must stay in the order in which SnoozePatterns
// declares its members. The expressions are written in lower case with single spaces, the form
// SnoozeParser::normalize gives. Weekday patterns list full names only, so "fri" has to be
// replaced by "friday" before they can find it. Word boundaries keep a replacement from matching
// its own result: "mon" is not found inside "monday".
SnoozePatterns make() {
    // A match does not prove a valid hour: bareAtHour accepts "at 45", while relativeDayHour takes
    // only 1 to 12 without a leading zero. atHour refuses "at 9:30" because a colon follows,
    // leaving it to colonTime. The closing word boundary keeps monthDay from reading "jan 2025" as
    // day 20. numericDate takes both "1/20" and "1/20/26", but year takes only the second.
    // weekdayWords runs from Sunday, so index plus one is the number used by
    // SnoozeDetectedDate::OnWeekday.
    return SnoozePatterns{
        .bareAtHour{R"(^at (\d{1,2})$)", PhraseScans::bareAtHour},
        .leadingFillers{R"(^(?:(?:at|on|by|until|till|til|for) )+)", PhraseScans::leadingFillers},
        .weekdayNumber{R"(\b(monday|tuesday|wednesday|thursday|friday|saturday|sunday) (?:at )?(\d{1,2})$)",
                       PhraseScans::weekdayNumber},
        .relativeDayHour{R"(\b(today|tonight|tomorrow) ([1-9]|1[0-2])$)", PhraseScans::relativeDayHour},
        .amPm{R"(\d ?(?:am|pm|a\.m\.|p\.m\.)(?![a-z]))", PhraseScans::amPm},
        .dayPart = words(R"(\b(?:tonight|morning|afternoon|evening|night)\b)"),
        .colonTime{R"(\b(\d{1,2}):(\d{2})\b)", PhraseScans::colonTime},
        .atHour{R"(\bat (\d{1,2})\b(?!:))", PhraseScans::atHour},
        .todayWords = words(R"(\b(?:today|tonight|this (?:morning|afternoon|evening))\b)"),
        .tomorrowWord = words(R"(\btomorrow\b)"),
        .eveningWord = words(R"(\b(?:tonight|evening)\b)"),
        .month =
            words(R"(\b(?:jan|january|feb|february|mar|march|apr|april|may|jun|june|jul|july|aug|august|sep|)"
                  R"(sept|september|oct|october|nov|november|dec|december)\b)"),
        .numericDate{R"(\b\d{1,4}[/-]\d{1,2}(?:[/-]\d{1,4})?\b)", PhraseScans::numericDate},
        .year{R"(\b\d{4}\b|\b\d{1,2}[/-]\d{1,2}[/-]\d{2,4}\b)", PhraseScans::year},
        .monthDay{
            R"(\b(jan|january|feb|february|mar|march|apr|april|may|jun|june|jul|july|aug|august|sep|sept|)"
            R"(september|oct|october|nov|november|dec|december)\.? (\d{1,2})(?:st|nd|rd|th)?\b)",
            PhraseScans::monthDay},
        .dayMonth{R"(\b(\d{1,2})(?:st|nd|rd|th)? (jan|january|feb|february|mar|march|apr|april|may|jun|june|)"
                  R"(jul|july|aug|august|sep|sept|september|oct|october|nov|november|dec|december)\b)",
                  PhraseScans::dayMonth},
        .weekday = words(R"(\b(?:monday|tuesday|wednesday|thursday|friday|saturday|sunday)\b)"),
        .nextWeekday = words(R"(\bnext (?:monday|tuesday|wednesday|thursday|friday|saturday|sunday)\b)"),
        .timeOnlyParts{R"(\d{1,2}(?::\d{2})? ?(?:am|pm|a\.m\.|p\.m\.)|\b\d{1,2}:\d{2}\b|)"
                       R"(\b(?:at|this|tonight|morning|afternoon|evening|night)\b)",
                       PhraseScans::timeOnlyParts},
        .weekdayWords{words(R"(\bsunday\b)"), words(R"(\bmonday\b)"), words(R"(\btuesday\b)"),
                      words(R"(\bwednesday\b)"), words(R"(\bthursday\b)"), words(R"(\bfriday\b)"),
                      words(R"(\bsaturday\b)")},
        .replacements{
            SnoozePatterns::Replacement{words(R"(\b(?:tues|tue)\b)"), u"tuesday"},
            SnoozePatterns::Replacement{words(R"(\bweds?\b)"), u"wednesday"},
            SnoozePatterns::Replacement{words(R"(\b(?:thurs|thur|thu)\b)"), u"thursday"},
            SnoozePatterns::Replacement{words(R"(\bfri\b)"), u"friday"},
            SnoozePatterns::Replacement{words(R"(\bsat\b)"), u"saturday"},
            SnoozePatterns::Replacement{words(R"(\bsun\b)"), u"sunday"},
            SnoozePatterns::Replacement{words(R"(\bmon\b)"), u"monday"},
            SnoozePatterns::Replacement{words(R"(\b(?:tmrw|tmrow|tmr|tmw|tomorow|tommorow|tommorrow)\b)"),
                                        u"tomorrow"},
            SnoozePatterns::Replacement{words(R"(\bnoon\b)"), u"12pm"},
        },
    };
}
} // namespace

const SnoozePatterns& SnoozePatterns::shared() {
    // Built on the first call and kept until the program ends, so references to it, and pointers
    // from all(), stay usable between calls.
    static const SnoozePatterns patterns = make();
    return patterns;
}

// The pointers lead into this object and must not outlive it. A new single pattern has to be added
// to the list by hand, while new weekday words or replacements are picked up by the loops.
std::vector<const PhrasePattern*> SnoozePatterns::all() const {
    std::vector<const PhrasePattern*> every{&bareAtHour,  &leadingFillers, &weekdayNumber, &relativeDayHour,
                                            &amPm,        &dayPart,        &colonTime,     &atHour,
                                            &todayWords,  &tomorrowWord,   &eveningWord,   &month,
                                            &numericDate, &year,           &monthDay,      &dayMonth,
                                            &weekday,     &nextWeekday,    &timeOnlyParts};
    for (const auto& pattern : weekdayWords) {
        every.push_back(&pattern);
    }
    // Binding by reference makes the address that of the pattern in the table; a binding by value
    // would leave pointers to a copy that is gone after each turn.
    for (const auto& [pattern, replacement] : replacements) {
        every.push_back(&pattern);
    }
    return every;
}

} // namespace kestrova
