#pragma once

// A snippet body is a small template: "{cursor}" places the caret, and "{first_name}", "{my_name}"
// and "{date}" are filled from the compose window. Any other brace stays text.

#include "core/snippets/ComposeFill.hpp"
#include "core/snippets/InsertPlan.hpp"
#include "core/snippets/Snippet.hpp"
#include "core/snippets/Substitutions.hpp"
#include "core/support/RawValues.hpp"

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <utility>
#include <variant>
#include <vector>

namespace kestrova::SnippetExpansion {

inline constexpr std::string_view cursorMarker = "{cursor}";

enum class Variable { firstName, myName, date };

/// "{" followed by the raw value and "}".
std::string marker(Variable variable);
/// Every marker the template language knows: the cursor's, then the variables'.
const std::vector<std::string>& markers();

struct TextPiece {
    std::string text;
    bool operator==(const TextPiece&) const = default;
};
struct VariablePiece {
    Variable variable;
    bool operator==(const VariablePiece&) const = default;
};
struct CursorPiece {
    bool operator==(const CursorPiece&) const = default;
};
using Piece = std::variant<TextPiece, VariablePiece, CursorPiece>;

using Values = std::map<Variable, std::string>;
/// One string per character (extended grapheme cluster).
using Characters = std::vector<std::string>;

/// The body split into text and markers; two text pieces never follow each other.
std::vector<Piece> pieces(std::string_view body);
/// The variables that have a value.
Values values(const ComposeFill& fill, std::string_view today);
/// The display name in an address text: bracketed addresses, bare addresses and lone dashes or
/// bars dropped, quotes trimmed. Nothing when no name is left.
std::optional<std::string> nameOfSender(std::string_view text);
/// The first word of the recipient's name, without the punctuation around it.
std::optional<std::string> firstNameOfRecipient(std::string_view text);

struct Substituted {
    Characters characters;
    /// Where each input position lands in the output, with one more entry for the end.
    std::vector<std::size_t> indexMap;
    bool operator==(const Substituted&) const = default;
};
/// Smart dashes and quotes as Mail types them. `keepApart` is a position a dash pair must not
/// join across, so the caret can sit between two hyphens.
Substituted substitute(const Characters& characters, const Substitutions& substitutions,
                       std::optional<std::size_t> keepApart);
/// The snippet's subject, expanded and made one line, for an empty compose subject; nothing when
/// the compose subject holds text or could not be read.
std::optional<std::string> subject(const Snippet& snippet, const ComposeFill& fill, const Values& values);
/// The text, caret and subject that inserting the snippet gives.
InsertPlan plan(const Snippet& snippet, const ComposeFill& fill, std::string_view today,
                const Substitutions& substitutions);
/// The date in the locale's medium date style, without a time.
std::string dateText(double date, const icu::Locale& locale, const icu::TimeZone& timeZone);

} // namespace kestrova::SnippetExpansion

namespace kestrova {

template <> struct RawValues<SnippetExpansion::Variable> {
    static constexpr std::array table{
        RawValue{SnippetExpansion::Variable::firstName, "first_name"},
        RawValue{SnippetExpansion::Variable::myName, "my_name"},
        RawValue{SnippetExpansion::Variable::date, "date"},
    };
};

} // namespace kestrova
