/*
 * Builds the snippet picker's lines and supplies their heights and wording.
 */
#include "app/pickers/SnippetLines.hpp"

#include "app/pickers/SectionedLines.hpp"
#include "core/support/RawValues.hpp"

#include <fmt/format.h>

namespace kestrova::SnippetLines {

// Three rows in sections A, A, B become five lines, with a heading before the first and third
// rows.
std::vector<SnippetLine> lines(const std::vector<SnippetRow>& rows) {
    return sectionedLines<SnippetLine>(rows);
}

// A heading, a plain row and a row with an excerpt give `headingHeight`, `rowHeight` and
// `excerptRowHeight` in turn.
double height(const SnippetLine& line) {
    if (line.asHeading()) {
        return headingHeight;
    }
    const SnippetRow* row = line.asRow();
    return row && row->excerpt ? excerptRowHeight : rowHeight;
}

std::string_view headingText(SnippetSection section) {
    return rawValue(section);
}

// `chord` is inserted as given, so the caller passes it already formatted for display: "⌘J" ends
// the sentence with "with ⌘J."
std::string explanation(const std::string& chord) {
    return fmt::format("Snippets are pieces of text you write once in Settings \u25B8 Snippets and insert "
                       "into any message with {}.",
                       chord);
}

std::string chordHint(const std::string& chord) {
    return chord + std::string(chordHintTail);
}

} // namespace kestrova::SnippetLines
