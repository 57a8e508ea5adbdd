#pragma once

#include "core/snooze/PhrasePattern.hpp"

namespace kestrova {

/// The hand-written scans of the snooze patterns, each finding in plain text exactly the match
/// its pattern finds: the same place, length and groups, by trying the same choices in the same
/// order. Words come from the pattern's literal groups, in the order they open.
namespace PhraseScans {

using Literals = std::vector<PatternLiterals::Texts>;

/// "\b(?:w1|w2|…)\b", the words being the only literal list.
std::optional<PhraseMatch> wholeWords(std::u16string_view text, std::size_t from, const Literals& literals);
/// "^(?:in )?(?:(\d{1,7}) ?|(an?) )(units)$"
std::optional<PhraseMatch> shorthand(std::u16string_view text, std::size_t from, const Literals& literals);
/// "^at (\d{1,2})$"
std::optional<PhraseMatch> bareAtHour(std::u16string_view text, std::size_t from, const Literals& literals);
/// "^(?:(?:fillers) )+"
std::optional<PhraseMatch> leadingFillers(std::u16string_view text, std::size_t from,
                                          const Literals& literals);
/// "\b(weekdays) (?:at )?(\d{1,2})$"
std::optional<PhraseMatch> weekdayNumber(std::u16string_view text, std::size_t from,
                                         const Literals& literals);
/// "\b(days) ([1-9]|1[0-2])$"
std::optional<PhraseMatch> relativeDayHour(std::u16string_view text, std::size_t from,
                                           const Literals& literals);
/// "\d ?(?:markers)(?![a-z])"
std::optional<PhraseMatch> amPm(std::u16string_view text, std::size_t from, const Literals& literals);
/// "\b(\d{1,2}):(\d{2})\b"
std::optional<PhraseMatch> colonTime(std::u16string_view text, std::size_t from, const Literals& literals);
/// "\bat (\d{1,2})\b(?!:)"
std::optional<PhraseMatch> atHour(std::u16string_view text, std::size_t from, const Literals& literals);
/// "\b\d{1,4}[/-]\d{1,2}(?:[/-]\d{1,4})?\b"
std::optional<PhraseMatch> numericDate(std::u16string_view text, std::size_t from, const Literals& literals);
/// "\b\d{4}\b|\b\d{1,2}[/-]\d{1,2}[/-]\d{2,4}\b"
std::optional<PhraseMatch> year(std::u16string_view text, std::size_t from, const Literals& literals);
/// "\b(months)\.? (\d{1,2})(?:ordinals)?\b"
std::optional<PhraseMatch> monthDay(std::u16string_view text, std::size_t from, const Literals& literals);
/// "\b(\d{1,2})(?:ordinals)? (months)\b"
std::optional<PhraseMatch> dayMonth(std::u16string_view text, std::size_t from, const Literals& literals);
/// "\d{1,2}(?::\d{2})? ?(?:markers)|\b\d{1,2}:\d{2}\b|\b(?:words)\b"
std::optional<PhraseMatch> timeOnlyParts(std::u16string_view text, std::size_t from,
                                         const Literals& literals);

} // namespace PhraseScans
} // namespace kestrova
