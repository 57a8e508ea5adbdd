/*
 * Reduces subjects to a form that can be compared, then takes reply and forward markers off the
 * front. The constructor passes the markers through the same `fold` as the subjects, so
 * `hasPrefix` and `strip` can match the two directly. Both only read the list, whose order decides
 * which marker is tried first.
 */
#include "core/mail/SubjectPrefixes.hpp"

#include "core/support/Text.hpp"

#include <algorithm>

namespace kestrova {

namespace {

/// The first prefix a folded subject starts with, whatever its case.
const std::string* leadingPrefix(const std::vector<std::string>& prefixes, std::string_view folded) {
    const auto found = std::ranges::find_if(prefixes, [folded](const std::string& prefix) {
        return text::hasPrefixIgnoringCase(folded, prefix);
    });
    // The pointer leads into `prefixes` and holds only while that vector is unchanged.
    return found == prefixes.end() ? nullptr : &*found;
}

/// `text` without its first `count` characters.
std::string droppingCharacters(std::string_view text, std::size_t count) {
    std::string rest;
    // Counting characters rather than bytes avoids cutting one apart; a count past the end gives
    // an empty text.
    const std::vector<std::string> characters = text::characters(text);
    for (std::size_t index = count; index < characters.size(); ++index) {
        rest += characters[index];
    }
    return rest;
}

} // namespace

SubjectPrefixes::SubjectPrefixes(std::string_view reply, std::string_view forward) {
    std::vector<std::string_view> candidates{reply, forward};
    candidates.insert(candidates.end(), standard.begin(), standard.end());
    for (std::string_view candidate : candidates) {
        std::string folded = fold(candidate);
        // An empty prefix would take nothing off, so a match on it would keep `strip` looping.
        // "Re:" and "Fwd:" as Mail's own leave three entries, as only "Fw:" is new.
        if (!folded.empty() && std::ranges::find(prefixes, folded) == prefixes.end()) {
            prefixes.push_back(std::move(folded));
        }
    }
}

std::optional<SubjectPrefixes> SubjectPrefixes::fromMailStrings(const MailStrings& strings) {
    const std::optional<std::string> reply = strings[MailString::replyPrefix];
    const std::optional<std::string> forward = strings[MailString::forwardPrefix];
    if (!reply || !forward || fold(*reply).empty() || fold(*forward).empty()) {
        return std::nullopt;
    }
    return SubjectPrefixes(*reply, *forward);
}

const SubjectPrefixes& SubjectPrefixes::fallback() {
    static const SubjectPrefixes prefixes("Re:", "Fwd:");
    return prefixes;
}

std::string SubjectPrefixes::fold(std::string_view subject) {
    std::u32string folded;
    // Starting as if after white space drops white space at the start; a bidirectional mark
    // between two white-space scalars does not split their run.
    bool previousWasWhiteSpace = true;
    for (char32_t scalar : text::scalars(subject)) {
        if (text::isBidiControl(scalar)) {
            continue;
        }
        if (text::isWhiteSpace(scalar)) {
            if (!previousWasWhiteSpace) {
                folded.push_back(U' ');
            }
            previousWasWhiteSpace = true;
        } else {
            folded.push_back(scalar);
            previousWasWhiteSpace = false;
        }
    }
    // White space at the end has become a single space by now, which the trim removes.
    return text::trimmingSpacesAndTabs(text::fromScalars(folded));
}

bool SubjectPrefixes::hasPrefix(const std::optional<std::string>& subject) const {
    return subject && leadingPrefix(prefixes, fold(*subject)) != nullptr;
}

std::string SubjectPrefixes::strip(std::string_view subject) const {
    // Folded once: what is left after a prefix is only trimmed.
    std::string stripped = fold(subject);
    // Each turn drops at least one character, so the loop ends. "Re: Fwd: Lunch" becomes "Fwd:
    // Lunch", then "Lunch"; "Re: Re:" ends empty.
    while (const std::string* prefix = leadingPrefix(prefixes, stripped)) {
        stripped = text::trimmingSpacesAndTabs(droppingCharacters(stripped, text::characterCount(*prefix)));
    }
    return stripped;
}

} // namespace kestrova
