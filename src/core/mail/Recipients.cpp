/*
 * Collects the names and addresses in recipient fields and tokens into one set, then looks a
 * sender up in it. Fields are first split into pieces, while tokens are taken whole; both then
 * pass through the same split at angle brackets and the same folding. The sender is folded in that
 * way too, so plain string equality decides.
 */
#include "core/mail/Recipients.hpp"

#include "core/mail/SubjectPrefixes.hpp"
#include "core/support/Text.hpp"

#include <algorithm>

namespace kestrova {

namespace {

/// What a field's text stands in for each of its tokens.
constexpr char32_t tokenStandIn = U'\uFFFC';

bool separatesRecipients(char32_t scalar) {
    switch (scalar) {
    case U',':
    case U';':
    case U'\n':
    case U'\v':
    case U'\f':
    case U'\r':
    case U'\u0085':
    case U'\u2028':
    case U'\u2029':
        return true;
    default:
        return false;
    }
}

bool isQuoteOrSpace(char32_t scalar) {
    return scalar == U'"' || scalar == U'\'' || scalar == U'\u201C' || scalar == U'\u201D' ||
           scalar == U'\u2018' || scalar == U'\u2019' || scalar == U' ';
}

/// The pieces of a field's text between separators, tokens counting as separators.
std::vector<std::u32string> pieces(std::string_view field) {
    // Starts with one empty piece so that back() is valid from the first character on.
    // Neighbouring separators leave empty pieces, which are erased at the end.
    std::vector<std::u32string> found(1);
    for (const char32_t scalar : text::scalars(field)) {
        if (scalar == tokenStandIn || separatesRecipients(scalar)) {
            found.emplace_back();
        } else {
            found.back().push_back(scalar);
        }
    }
    std::erase_if(found, [](const std::u32string& piece) { return piece.empty(); });
    return found;
}

// Text that folds to nothing, such as a lone space between two commas, adds no name.
void insertFolded(std::set<std::string>& names, std::u32string_view text) {
    if (std::optional<std::string> name = Recipients::fold(text::fromScalars(text))) {
        names.insert(std::move(*name));
    }
}

/// "Ann Lee <al>" gives both the address and the name before it; anything else is one name.
void insertPiece(std::set<std::string>& names, std::u32string_view piece) {
    const std::size_t open = piece.find(U'<');
    // The closing bracket is sought only from the opening one on, and without both the whole piece
    // is one name.
    const std::size_t close = open == std::u32string_view::npos ? open : piece.find(U'>', open);
    if (close == std::u32string_view::npos) {
        insertFolded(names, piece);
        return;
    }
    // In "Ann Lee <al>" the brackets are at 8 and 11, so two characters from 9 on give "al". The
    // name keeps its trailing space until folding strips it; text after the closing bracket is
    // ignored.
    insertFolded(names, piece.substr(open + 1, close - open - 1));
    insertFolded(names, piece.substr(0, open));
}

} // namespace

Recipients::Recipients(const std::vector<std::string>& fields, const std::vector<std::string>& tokens) {
    for (const std::string& field : fields) {
        for (const std::u32string& piece : pieces(field)) {
            insertPiece(names, piece);
        }
    }
    for (const std::string& token : tokens) {
        // A token is not split at commas, so "Lee, Ann" stays one name here, whereas in a field's
        // text it gives two.
        insertPiece(names, text::scalars(token));
    }
}

std::optional<std::string> Recipients::fold(std::string_view text) {
    std::u32string scalars = text::scalars(SubjectPrefixes::fold(text));
    // Strips from both ends only, so the apostrophe in O'Brien stays. If the text is all quotes
    // and spaces, the first search ends at the end and the second at the beginning, which the next
    // check catches.
    const auto first = std::ranges::find_if_not(scalars, isQuoteOrSpace);
    const auto last = std::find_if_not(scalars.rbegin(), scalars.rend(), isQuoteOrSpace).base();
    if (first >= last) {
        return std::nullopt;
    }
    // Composed, so that names written with decomposed accents still compare equal.
    return text::canonicallyComposed(text::lowercased(text::fromScalars(std::u32string_view(first, last))));
}

// The sender must be a bare name or a bare address: it is compared whole, not split at angle
// brackets.
bool Recipients::contains(std::string_view sender) const {
    const std::optional<std::string> name = fold(sender);
    return name && names.contains(*name);
}

} // namespace kestrova
