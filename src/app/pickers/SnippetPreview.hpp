#pragma once

// What the snippet picker's preview shows: the highlighted snippet's name, a note on its subject,
// and its body with the template markers marked; or, without a snippet, an explanation or nothing.

#include "app/pickers/TextRuns.hpp"
#include "core/snippets/Snippet.hpp"

#include <optional>
#include <string>
#include <vector>

namespace kestrova {

struct SnippetPreview {
    std::string name;
    std::string note;
    /// The body's runs, or the explanation in the secondary tone.
    std::vector<TextRun> text;

    static SnippetPreview of(const Snippet& snippet);
    /// Titled "No snippets yet" when there is an explanation; blank without one.
    static SnippetPreview explanation(const std::optional<std::string>& explanation);

    bool operator==(const SnippetPreview&) const = default;
};

} // namespace kestrova
