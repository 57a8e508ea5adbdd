/*
 * Turns the model into plain values: the rows its search finds, the selection, the note and the
 * editor's fields with their problems. Nothing is kept between calls, so each result reflects the
 * model as it was when asked.
 */
#include "app/settings/SnippetsPaneContent.hpp"

namespace kestrova {

SnippetsPaneContent SnippetsPaneContent::of(const SnippetsPaneModel& model, const icu::Locale& locale) {
    SnippetsPaneContent content;
    content.isEmpty = model.library().snippets.empty();
    for (const Snippet& snippet : model.library().search(model.query(), locale)) {
        // The size is read before the row is added, so it is that row's index: after two other
        // rows, the selected one gets 2.
        if (snippet.id == model.selected()) {
            content.selectedRow = content.rows.size();
        }
        content.rows.push_back(
            {snippet.id, snippet.name, snippet.firstLine(), model.localOnly().contains(snippet.id)});
    }
    // Follows the selection, not the rows, so a selected snippet hidden by the search can still be
    // deleted.
    content.canDelete = model.selected().has_value();
    if (model.note()) {
        content.noteLine = model.note()->line();
        content.syncLinkTitle = model.note()->linkTitle();
    }
    if (const Snippet* current = model.current()) {
        Editor editor{current->id, model.name(), current->subject, current->body, {}};
        for (const SnippetProblem problem : model.problems()) {
            editor.problems.push_back({message(problem, locale), isWarning(problem)});
        }
        content.editor = std::move(editor);
    }
    return content;
}

std::string SnippetsPaneContent::emptyText(std::string_view pickerKey) {
    return "A snippet is text you write once and insert while you write a message. In a message window, "
           "press " +
           std::string(pickerKey) + " and pick one.";
}

// Runs the same search as `of`, so both agree on the first row.
std::optional<std::string> SnippetsPaneContent::firstRow(const SnippetsPaneModel& model,
                                                         const icu::Locale& locale) {
    const std::vector<Snippet> rows = model.library().search(model.query(), locale);
    return rows.empty() ? std::nullopt : std::optional(rows.front().id);
}

} // namespace kestrova
