/*
 * Reduces snippet text to one trimmed line, derives the key that names clash by, and picks a name
 * whose key is unused. The functions keep no state and build on each other: nameKey folds the
 * result of oneLine, and freeName compares nameKey results, so the set it is given has to hold
 * keys rather than raw names.
 */
#include "core/snippets/SnippetRules.hpp"

#include "core/support/Text.hpp"

#include <algorithm>
#include <vector>

namespace kestrova::SnippetRules {

bool isLineBreak(char32_t scalar) {
    return (scalar >= 0x0A && scalar <= 0x0D) || scalar == 0x85 || scalar == 0x2028 || scalar == 0x2029;
}

bool isHorizontalSpace(char32_t scalar) {
    return text::isWhiteSpace(scalar) && !isLineBreak(scalar);
}

std::string trimmingHorizontalSpace(std::string_view text) {
    const std::u32string all = text::scalars(text);
    std::size_t start = 0;
    std::size_t end = all.size();
    while (start < end && isHorizontalSpace(all[start])) {
        ++start;
    }
    while (end > start && isHorizontalSpace(all[end - 1])) {
        --end;
    }
    // Text that is all blanks ends with start equal to end and comes back empty.
    return text::fromScalars(std::u32string_view(all).substr(start, end - start));
}

bool isBodyTooLong(std::string_view body) {
    // A character takes at least one byte, so a short body needs no counting.
    return body.size() > maxBodyLength && text::characterCount(body) > maxBodyLength;
}

std::string oneLine(std::string_view text) {
    std::u32string joined = text::scalars(text);
    for (char32_t& scalar : joined) {
        if (isLineBreak(scalar)) {
            scalar = U' ';
        }
    }
    return trimmingHorizontalSpace(text::fromScalars(joined));
}

std::string nameKey(std::string_view name) {
    return text::nameKeyFolded(oneLine(name));
}

std::string freeName(std::string_view name, const std::set<std::string>& taken) {
    const std::string base = oneLine(name);
    const std::vector<std::string> characters = text::characters(base);
    if (!base.empty() && characters.size() <= maxNameLength && !taken.contains(nameKey(base))) {
        return base;
    }
    // The loop needs no limit: the set is finite and each number gives a new candidate.
    for (std::size_t number = 2;; ++number) {
        const std::string suffix = " " + std::to_string(number);
        // The suffix is ASCII, so its bytes are its characters: " 2" leaves 58 of the 60 for the
        // base and " 10" leaves 57. Whole characters are taken, so no grapheme cluster is split.
        const std::size_t kept = std::min(characters.size(), maxNameLength - suffix.size());
        std::string cut;
        for (std::size_t index = 0; index < kept; ++index) {
            cut += characters[index];
        }
        // Trimmed again as a whole, so an empty base gives "2" rather than " 2".
        std::string candidate = trimmingHorizontalSpace(trimmingHorizontalSpace(cut) + suffix);
        if (!taken.contains(nameKey(candidate))) {
            return candidate;
        }
    }
}

} // namespace kestrova::SnippetRules
