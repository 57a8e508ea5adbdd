/*
 * Draws the snippet picker's lines and gives each its height and its plain text. The delegate
 * holds no state: its constructor hands PickerLineDelegate two free functions, one that measures
 * and one that paints, and both look the line up from the model index each time. Painting branches
 * on what the line is: a heading is drawn and done, while a snippet row and the settings line
 * share the selection background, the colours and the cell. SnippetLineTraits::text() makes the
 * same three-way choice for the model.
 */
#include "ui/pickers/SnippetLineDelegate.hpp"

#include "app/pickers/TextRuns.hpp"
#include "ui/pickers/PickerStyle.hpp"

#include <QPainter>

namespace kestrova::ui {

namespace {

// Headings keep 8 points free at either side. Rows add the 4-point inset to that, so their text
// starts 12 points in while the selection is given the full bounds.
constexpr double snippetPadding = 8;
constexpr double inset = 4;
constexpr double snippetTitleSize = 13;
constexpr double snippetDetailSize = 11.5;
/// Between the name and the excerpt.
constexpr double lineGap = 1;

// Without an excerpt the name has the whole cell to itself; with one, the two are placed as a
// block.
void paintRow(QPainter& painter, const QRectF& cell, const SnippetRow& row,
              const PickerStyle::RowColours& colours) {
    const std::vector<TextRun> title = TextRuns::title(row.snippet.name, row.highlights);
    if (!row.excerpt) {
        PickerStyle::paintRuns(painter, cell, title, snippetTitleSize, colours, Qt::ElideRight);
        return;
    }
    // Name and excerpt stacked, centred together.
    const double titleHeight = QFontMetricsF(PickerStyle::font(snippetTitleSize)).height();
    const double detailHeight = QFontMetricsF(PickerStyle::font(snippetDetailSize)).height();
    // Centres the block, not either line. With a name 16 high and an excerpt 14 high in a cell
    // centred at y 20, the top is 20 - (16 + 1 + 14) / 2 = 4.5, and the excerpt runs from 21.5 to
    // 35.5.
    const double top = cell.center().y() - (titleHeight + lineGap + detailHeight) / 2;
    PickerStyle::paintRuns(painter, QRectF(cell.left(), top, cell.width(), titleHeight), title,
                           snippetTitleSize, colours, Qt::ElideRight);
    PickerStyle::paintRuns(painter,
                           QRectF(cell.left(), top + titleHeight + lineGap, cell.width(), detailHeight),
                           {{*row.excerpt, TextRun::Weight::regular, TextRun::Tone::secondary}},
                           snippetDetailSize, colours, Qt::ElideRight);
}

// An index without a line still gets a height, that of an ordinary row.
double snippetLineHeight(const QModelIndex& index) {
    const SnippetLine* line = SnippetLinesModel::lineAt(index);
    return line ? SnippetLines::height(*line) : SnippetLines::rowHeight;
}

void paintSnippetLine(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) {
    const SnippetLine* line = SnippetLinesModel::lineAt(index);
    if (!line) {
        return;
    }
    const QRectF bounds(option.rect);
    if (const SnippetLine::Heading* heading = line->asHeading()) {
        PickerStyle::paintHeading(painter, bounds.adjusted(snippetPadding, 0, -snippetPadding, 0),
                                  SnippetLines::headingText(heading->section), option.palette);
        return;
    }
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    // The selection goes down before the text, which would otherwise be covered.
    if (selected) {
        PickerStyle::paintSelection(painter, bounds, option.palette);
    }
    const PickerStyle::RowColours colours = PickerStyle::rowColours(option.palette, selected);
    const QRectF cell = bounds.adjusted(snippetPadding + inset, 0, -snippetPadding - inset, 0);
    if (const SnippetRow* row = line->asRow()) {
        paintRow(painter, cell, *row, colours);
    } else {
        PickerStyle::paintRuns(painter, cell, {{std::string(SnippetLines::addInSettingsText)}},
                               snippetTitleSize, colours, Qt::ElideRight);
    }
}

} // namespace

QString SnippetLineTraits::text(const SnippetLine& line) {
    if (const SnippetLine::Heading* heading = line.asHeading()) {
        return QString::fromUtf8(SnippetLines::headingText(heading->section));
    }
    if (const SnippetRow* row = line.asRow()) {
        return QString::fromStdString(row->snippet.name);
    }
    return QString::fromUtf8(SnippetLines::addInSettingsText);
}

SnippetLineDelegate::SnippetLineDelegate(QObject* parent)
    : PickerLineDelegate(&snippetLineHeight, &paintSnippetLine, parent) {}

} // namespace kestrova::ui
