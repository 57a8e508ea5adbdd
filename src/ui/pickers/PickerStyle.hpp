#pragma once

// The look shared by the pickers' rows: fonts by size and weight, the colours of a row by whether
// it is selected, symbols tinted in a colour, and styled runs of plain text, cut with an ellipsis
// where they do not fit.

#include "app/pickers/TextRuns.hpp"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPalette>
#include <QRectF>
#include <string_view>
#include <vector>

namespace kestrova::ui::PickerStyle {

/// The system font at `size` points (one point a pixel, as the panels are laid out).
const QFont& font(double size, QFont::Weight weight = QFont::Normal);
/// The advance of `text` in `font`, one that `font()` made, measured once and remembered.
double advance(const QFont& font, const QString& text);

/// The two colours of a row's text.
struct RowColours {
    QColor primary;
    QColor secondary;
};
/// On a selected row the emphasized text colour and the same at 0.75 alpha; elsewhere the text
/// colour and the dimmer secondary one.
RowColours rowColours(const QPalette& palette, bool selected);
/// The dimmer colour of headings, hints and status lines.
QColor secondaryColour(const QPalette& palette);
/// The selected row's background, drawn whether or not the list has the keyboard.
void paintSelection(QPainter& painter, const QRectF& rect, const QPalette& palette);

/// Draws a section heading: 11 points, semibold, secondary, at the bottom left of `cell`.
void paintHeading(QPainter& painter, const QRectF& cell, std::string_view text, const QPalette& palette);

/// Draws the symbol at `points`, in `colour` only, centred in `rect`.
void paintSymbol(QPainter& painter, const QRectF& rect, std::string_view symbol, int points,
                 const QColor& colour);

/// The start of a row led by a symbol, as the palette and the snooze picker draw it: the selection
/// behind a selected row, then the symbol at `points` in the secondary colour at the left of the
/// row's padded cell. Returns the part of the cell right of the symbol, where the row's text goes.
QRectF paintSymbolRow(QPainter& painter, const QRectF& bounds, std::string_view symbol, int points,
                      bool selected, const QPalette& palette);

/// The width the runs take at `size` points, uncut.
double width(const std::vector<TextRun>& runs, double size);
/// Draws the runs on one line, centred vertically in `rect`. When they do not fit, characters give
/// way at the end (`Qt::ElideRight`) or at the start (`Qt::ElideLeft`) for an ellipsis.
void paintRuns(QPainter& painter, const QRectF& rect, const std::vector<TextRun>& runs, double size,
               const RowColours& colours, Qt::TextElideMode elide);

} // namespace kestrova::ui::PickerStyle
