#pragma once

#include <string>
#include <unicode/locid.h>

namespace kestrova {

/// What is wrong with a snippet, errors first: a snippet with an error is refused or not offered,
/// a warning is only shown.
enum class SnippetProblem {
    nameEmpty,
    nameTooLong,
    nameTaken,
    bodyEmpty,
    bodyTooLong,
    severalCursors,
    cursorInSubject,
};

bool isWarning(SnippetProblem problem);
/// The text shown to the user; the body limit is written with the locale's digit grouping.
std::string message(SnippetProblem problem, const icu::Locale& locale);

} // namespace kestrova
