#pragma once

#include "app/pickers/SnippetLines.hpp"
#include "ui/pickers/PickerLineDelegate.hpp"
#include "ui/pickers/PickerLinesModel.hpp"

namespace kestrova::ui {

/// The snippet picker's lines as the list model sees them: headings cannot be selected.
struct SnippetLineTraits {
    static QString text(const SnippetLine& line);
    static bool isHeading(const SnippetLine& line) { return line.asHeading() != nullptr; }
    static bool selectable(const SnippetLine& line) { return !isHeading(line); }
    static bool sameHeight(const SnippetLine& one, const SnippetLine& other) {
        return SnippetLines::height(one) == SnippetLines::height(other);
    }
};
using SnippetLinesModel = PickerLinesModel<SnippetLine, SnippetLineTraits>;

/// Paints a line of the snippet picker: a heading, a snippet's name with the matched characters
/// bold over its excerpt, or the line that leads to the Settings window. Names and excerpts are
/// painted as plain text.
class SnippetLineDelegate final : public PickerLineDelegate {
public:
    explicit SnippetLineDelegate(QObject* parent);
};

} // namespace kestrova::ui
