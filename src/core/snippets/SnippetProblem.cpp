/*
 * Sorts problems into errors and warnings and gives each its user-facing text, taking the length
 * limits from SnippetRules so that messages and checks agree.
 */
#include "core/snippets/SnippetProblem.hpp"

#include "core/snippets/SnippetRules.hpp"
#include "core/support/GroupedNumber.hpp"

namespace kestrova {

// SnippetLibrary::canInsert relies on this split, so calling a body error a warning would make
// such snippets insertable.
bool isWarning(SnippetProblem problem) {
    return problem == SnippetProblem::severalCursors || problem == SnippetProblem::cursorInSubject;
}

std::string message(SnippetProblem problem, const icu::Locale& locale) {
    switch (problem) {
    case SnippetProblem::nameEmpty:
        return "Give the snippet a name.";
    case SnippetProblem::nameTooLong:
        return "Names can be up to " + std::to_string(SnippetRules::maxNameLength) + " characters.";
    case SnippetProblem::nameTaken:
        return "Another snippet has this name.";
    case SnippetProblem::bodyEmpty:
        return "Write the text to insert.";
    case SnippetProblem::bodyTooLong:
        return "Snippets can be up to " + groupedNumber(SnippetRules::maxBodyLength, locale) + " characters.";
    case SnippetProblem::severalCursors:
        return "Only the first {cursor} is used.";
    case SnippetProblem::cursorInSubject:
        return "{cursor} only works in the text, not the subject.";
    }
    // Reached only for a value that no case covers, which gives an empty message.
    return {};
}

} // namespace kestrova
