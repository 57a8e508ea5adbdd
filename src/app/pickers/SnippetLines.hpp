#pragma once

// The lines of the snippet picker's list, their heights and the picker's fixed texts.

#include "core/keys/KeyChord.hpp"
#include "core/snippets/SnippetPicker.hpp"

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kestrova {

/// One line of the snippet picker's list: a section heading, a snippet, or the one line shown
/// when there are no snippets at all.
struct SnippetLine {
    struct Heading {
        SnippetSection section;
        bool operator==(const Heading&) const = default;
    };
    struct AddInSettings {
        bool operator==(const AddInSettings&) const = default;
    };
    using Value = std::variant<Heading, SnippetRow, AddInSettings>;

    Value value;

    static SnippetLine heading(SnippetSection section) { return {Heading{section}}; }
    static SnippetLine row(SnippetRow row) { return {std::move(row)}; }
    static SnippetLine addInSettings() { return {AddInSettings{}}; }

    const SnippetRow* asRow() const { return std::get_if<SnippetRow>(&value); }
    const Heading* asHeading() const { return std::get_if<Heading>(&value); }
    bool isAddInSettings() const { return std::holds_alternative<AddInSettings>(value); }

    bool operator==(const SnippetLine&) const = default;
};

namespace SnippetLines {

inline constexpr double panelWidth = 720;
/// The panel keeps this height whatever the number of lines.
inline constexpr double panelHeight = 400;
inline constexpr double headingHeight = 26;
inline constexpr double rowHeight = 32;
inline constexpr double excerptRowHeight = 44;

inline constexpr std::string_view addInSettingsText = "Add snippets in Settings\u2026";
inline constexpr std::string_view noMatchStatus = "No matching snippets";
inline constexpr std::string_view noSnippetsTitle = "No snippets yet";
inline constexpr std::string_view placeholder = "Search snippets\u2026";
inline constexpr std::string_view searchLabel = "Snippet Picker search";
inline constexpr std::string_view listLabel = "Snippets";
inline constexpr std::string_view textLabel = "Snippet text";
inline constexpr std::string_view footerHint = "\u2191\u2193 navigate    \u21B5 insert    esc close";
inline constexpr std::string_view chordHintTail = " in compose windows";
inline constexpr std::string_view subjectNote = "Subject when the message has none: ";
inline constexpr std::string_view insertNote = "Inserts at the cursor \u00B7 replaces a selection";

/// The rows with a heading before the first row of each section; no rows give no lines.
std::vector<SnippetLine> lines(const std::vector<SnippetRow>& rows);
double height(const SnippetLine& line);
/// The heading's text.
std::string_view headingText(SnippetSection section);
/// What the preview says when there are no snippets, naming the chord that opens the picker
/// as it is pressed.
std::string explanation(const std::string& chord);
/// The footer's right side: the chord as it is pressed, and where it works.
std::string chordHint(const std::string& chord);

} // namespace SnippetLines

} // namespace kestrova
