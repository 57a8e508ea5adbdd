/*
 * Fills the preview's three parts either from a snippet or from an explanation, and leaves them
 * all blank without one.
 */
#include "app/pickers/SnippetPreview.hpp"

#include "app/pickers/SnippetLines.hpp"

namespace kestrova {

SnippetPreview SnippetPreview::of(const Snippet& snippet) {
    // The note depends on the subject: "Hello" gives "Subject when the message has none: Hello",
    // an empty one the insertion note.
    return {
        .name = snippet.name,
        .note = snippet.subject.empty() ? std::string(SnippetLines::insertNote)
                                        : std::string(SnippetLines::subjectNote) + snippet.subject,
        .text = TextRuns::snippetBody(snippet.body),
    };
}

SnippetPreview SnippetPreview::explanation(const std::optional<std::string>& explanation) {
    if (!explanation) {
        return {};
    }
    return {
        .name = std::string(SnippetLines::noSnippetsTitle),
        .note = "",
        .text = {{*explanation, TextRun::Weight::regular, TextRun::Tone::secondary}},
    };
}

} // namespace kestrova
