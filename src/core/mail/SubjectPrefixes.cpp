#include "core/mail/SubjectPrefixes.hpp"

#include "core/support/Text.hpp"

#include <algorithm>

namespace kestrova {

SubjectPrefixes::SubjectPrefixes(std::string_view reply, std::string_view forward) {
    std::vector<std::string_view> candidates{reply, forward};
    candidates.insert(candidates.end(), standard.begin(), standard.end());
    for (std::string_view candidate : candidates) {
        std::string folded = fold(candidate);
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
    return text::trimmingSpacesAndTabs(text::fromScalars(folded));
}

} // namespace kestrova
