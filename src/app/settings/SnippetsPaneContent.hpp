#pragma once

// What the Snippets pane shows, worked out from its model on every redraw, so the pane's widgets
// only draw it.

#include "engine/panes/SnippetsPaneModel.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <unicode/locid.h>
#include <vector>

namespace kestrova {

struct SnippetsPaneContent {
    static constexpr std::string_view localOnlyHelp =
        "Only on this Mac: iCloud’s space for snippets is full.";
    static constexpr std::string_view localOnlyLabel = "Only on this Mac";
    static constexpr std::string_view markerHint =
        "{cursor} is where the cursor lands. {first_name}, {my_name} and {date} are filled in.";

    /// One row of the list: a snippet the snippet picker would offer.
    struct Row {
        std::string id;
        std::string name;
        std::string firstLine;
        /// Marked as staying on this Mac.
        bool localOnly = false;
        bool operator==(const Row&) const = default;
    };
    struct Problem {
        std::string message;
        bool isWarning = false;
        bool operator==(const Problem&) const = default;
    };
    /// The selected snippet as the editor shows it.
    struct Editor {
        std::string id;
        /// The refused draft, else the stored name.
        std::string name;
        std::string subject;
        std::string body;
        std::vector<Problem> problems;
        bool operator==(const Editor&) const = default;
    };

    /// No snippet at all, whatever the search: the pane explains snippets instead.
    bool isEmpty = true;
    std::vector<Row> rows;
    /// The selected snippet's row; nothing while it has none (a new snippet without text, or one
    /// the search hides).
    std::optional<std::size_t> selectedRow;
    bool canDelete = false;
    std::optional<std::string> noteLine;
    /// The title of the link to the iCloud setting, only while sync is off.
    std::optional<std::string> syncLinkTitle;
    /// Nothing when no snippet is selected: the column says "Select a snippet".
    std::optional<Editor> editor;

    static SnippetsPaneContent of(const SnippetsPaneModel& model, const icu::Locale& locale);
    /// The empty state's explanation, naming the snippet picker's key.
    static std::string emptyText(std::string_view pickerKey);
    /// What the split view selects when it comes on screen with nothing selected: the first row.
    static std::optional<std::string> firstRow(const SnippetsPaneModel& model, const icu::Locale& locale);

    bool operator==(const SnippetsPaneContent&) const = default;
};

} // namespace kestrova
