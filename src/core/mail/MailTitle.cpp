/*
 * Brings titles to one comparable form and finds a sidebar row by name, using that form on both
 * sides. Direction marks and no-break spaces are dealt with first, then the menu-title
 * normalisation finishes the text.
 */
#include "core/mail/MailTitle.hpp"

#include "core/mail/MenuTitleMatch.hpp"
#include "core/support/Text.hpp"

namespace kestrova {

namespace MailTitle {

const std::set<char32_t>& bidiMarks() {
    static const std::set<char32_t> marks{U'\u200E', U'\u200F', U'\u061C', U'\u202A', U'\u202B', U'\u202C',
                                          U'\u202D', U'\u202E', U'\u2066', U'\u2067', U'\u2068', U'\u2069'};
    return marks;
}

const std::set<char32_t>& noBreakSpaces() {
    static const std::set<char32_t> spaces{U'\u00A0', U'\u202F'};
    return spaces;
}

std::string normalize(std::string_view title) {
    std::u32string cleaned;
    for (const char32_t scalar : text::scalars(title)) {
        if (bidiMarks().contains(scalar)) {
            continue;
        }
        // A title with U+200E before "Mailing" and U+00A0 between "Mailing" and "List" becomes
        // "Mailing List" here.
        cleaned.push_back(noBreakSpaces().contains(scalar) ? U' ' : scalar);
    }
    // The remaining steps are exactly the menu-title normalisation.
    return MenuTitleMatch::normalize(text::fromScalars(cleaned));
}

} // namespace MailTitle

namespace MailLayout {

std::optional<std::size_t> sidebarRow(std::string_view name,
                                      std::span<const std::optional<std::string>> rows) {
    const std::string wanted = MailTitle::normalize(name);
    // Without this check a blank name would match the first row whose title is blank.
    if (wanted.empty()) {
        return std::nullopt;
    }
    for (std::size_t index = 0; index < rows.size(); ++index) {
        // Rows without a title are skipped but still counted, so the index fits `rows`; the first
        // of several equal names wins.
        if (rows[index] && MailTitle::normalize(*rows[index]) == wanted) {
            return index;
        }
    }
    return std::nullopt;
}

} // namespace MailLayout

} // namespace kestrova
