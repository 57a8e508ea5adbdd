/*
 * Compares menu titles by reducing both sides to one normalised form, then testing for equality or
 * for a continuation after a space. The searches normalise the expected title once and each
 * candidate as they reach it, and return indices into the list they were given.
 */
#include "core/mail/MenuTitleMatch.hpp"

#include "core/support/Text.hpp"

namespace kestrova::MenuTitleMatch {

namespace {

std::string_view withoutTrailingEllipsis(std::string_view text) {
    for (const std::string_view ellipsis : {std::string_view("\u2026"), std::string_view("...")}) {
        if (text.ends_with(ellipsis)) {
            return text.substr(0, text.size() - ellipsis.size());
        }
    }
    return text;
}

bool continuesAfterSpace(std::string_view title, std::string_view expected) {
    // The length test comes first, so the character after the prefix exists. "Inbox (3)" continues
    // "Inbox", but "Inboxes" does not.
    return title.size() > expected.size() && title.starts_with(expected) && title[expected.size()] == ' ';
}

} // namespace

std::string normalize(std::string_view title) {
    // The first trim exposes an ellipsis followed by spaces, and the second removes spaces before
    // it: " Move to … " becomes "Move to". The trimmed text needs a name because the ellipsis
    // helper returns a view into it.
    const std::string trimmed = text::trimmingWhiteSpace(text::canonicallyComposed(title));
    return text::trimmingWhiteSpace(withoutTrailingEllipsis(trimmed));
}

bool matches(std::string_view expected, std::string_view actual) {
    const std::string wanted = normalize(expected);
    if (wanted.empty()) {
        return false;
    }
    const std::string shown = normalize(actual);
    return shown == wanted || continuesAfterSpace(shown, wanted);
}

std::optional<std::size_t> exactMatch(std::string_view expected, std::span<const std::string> among) {
    const std::string wanted = normalize(expected);
    if (wanted.empty()) {
        return std::nullopt;
    }
    for (std::size_t index = 0; index < among.size(); ++index) {
        if (normalize(among[index]) == wanted) {
            return index;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> bestMatch(std::string_view expected, std::span<const std::string> among) {
    const std::string wanted = normalize(expected);
    std::optional<std::size_t> prefixMatch;
    for (std::size_t index = 0; index < among.size(); ++index) {
        const std::string title = normalize(among[index]);
        if (title == wanted) {
            return index;
        }
        // A continuation is kept while the scan goes on, as an equal title may follow: for "Work"
        // among "Work 2" and "Work", the answer is 1.
        if (!prefixMatch && !wanted.empty() && continuesAfterSpace(title, wanted)) {
            prefixMatch = index;
        }
    }
    return prefixMatch;
}

} // namespace kestrova::MenuTitleMatch
