/*
 * Draws the palette's headings and rows, and gives their heights to PickerLineDelegate. A row is
 * laid out from the right: paintKeys() draws the key area and returns its left edge, and
 * paintRow() shares what remains between title and detail. Painting fetches the line itself, while
 * the height function asks only whether it is a heading.
 */
#include "ui/pickers/PaletteLineDelegate.hpp"

#include "ui/pickers/KeyCaps.hpp"
#include "ui/pickers/PaletteLinesModel.hpp"
#include "ui/pickers/PickerStyle.hpp"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace kestrova::ui {

namespace {

constexpr double linePadding = 8;
constexpr double detailGap = 8;
constexpr double keysGap = 12;
constexpr double keysTrailing = 4;
constexpr double keySpacing = 4;
constexpr double titleSize = 13;
constexpr double detailSize = 12;
constexpr double noteSize = 11;

/// One thing in the row's key area: a cap, or a plain label ("no key", a note in parentheses).
struct KeyItem {
    QString text;
    bool isCap;
    double width;
};

// Lists the key area from left to right: the "no key" label if it applies, then each key's cap
// followed by its note, if it has one. Widths are measured here because right alignment needs the
// total before anything is drawn. Labels must be measured in the font paintKeys() draws them with,
// or their text may not fit.
std::vector<KeyItem> keyItems(const PaletteRow& row) {
    const auto label = [](const QString& text) {
        return KeyItem{text, false, std::ceil(PickerStyle::advance(PickerStyle::font(noteSize), text))};
    };
    std::vector<KeyItem> items;
    if (PaletteLines::showsNoKey(row)) {
        items.push_back(label(QString::fromUtf8(PaletteLines::noKeyText)));
    }
    for (const KeyLabel& key : row.keys) {
        const QString text = QString::fromStdString(key.keys);
        items.push_back({text, true, KeyCaps::size(text).width()});
        if (const std::optional<std::string> note = key.note()) {
            items.push_back(label("(" + QString::fromStdString(*note) + ")"));
        }
    }
    return items;
}

/// Draws the key area right-aligned in `cell`; returns its left edge.
double paintKeys(QPainter& painter, const QRectF& cell, const PaletteRow& row, bool selected,
                 const QPalette& palette, const PickerStyle::RowColours& colours) {
    const std::vector<KeyItem> items = keyItems(row);
    double total = 0;
    for (const KeyItem& item : items) {
        total += item.width;
    }
    // One space fewer than there are items. The size is unsigned, so an empty list is counted as 1
    // to keep the subtraction from wrapping. Items 22, 40 and 30 wide total 92 + 2 * 4 = 100,
    // which puts the left edge 104 before the cell's right edge.
    total += keySpacing * static_cast<double>(std::max<std::size_t>(items.size(), 1) - 1);
    const double left = cell.right() - keysTrailing - total;
    double x = left;
    painter.setFont(PickerStyle::font(noteSize));
    for (const KeyItem& item : items) {
        if (item.isCap) {
            const QRectF cap(x, cell.center().y() - KeyCaps::height / 2, item.width, KeyCaps::height);
            KeyCaps::paint(painter, cap, item.text, selected, palette);
        } else {
            painter.setFont(PickerStyle::font(noteSize));
            painter.setPen(colours.secondary);
            painter.drawText(QRectF(x, cell.top(), item.width, cell.height()),
                             Qt::AlignLeft | Qt::AlignVCenter, item.text);
        }
        x += item.width + keySpacing;
    }
    // Without items, `left` would still lie keysTrailing short of the edge; returning the edge
    // itself gives that space to the title.
    return items.empty() ? cell.right() : left;
}

void paintRow(QPainter& painter, const QRectF& bounds, const PaletteRow& row, bool selected,
              const QPalette& palette) {
    const PickerStyle::RowColours colours = PickerStyle::rowColours(palette, selected);
    const QRectF cell = PickerStyle::paintSymbolRow(painter, bounds, PaletteLines::symbol(row.item),
                                                    static_cast<int>(titleSize), selected, palette);
    // Drawn before the title and detail because its left edge limits both.
    const double keysLeft = paintKeys(painter, cell, row, selected, palette, colours);

    const std::vector<TextRun> title = TextRuns::title(row.title, row.highlights);
    const std::vector<TextRun> detail =
        row.detail ? std::vector<TextRun>{{*row.detail, TextRun::Weight::regular, TextRun::Tone::secondary}}
                   : std::vector<TextRun>{};
    const double left = cell.left();
    // With the cell's left at 30 and the keys at 430, the room is 430 - 12 - 30 = 388. A detail
    // 100 wide then leaves the title at most 388 - 8 - 100 = 280. The clamp covers keys so wide
    // that nothing is left.
    const double room = std::max(0.0, keysLeft - keysGap - left);
    const double detailWidth = detail.empty() ? 0 : PickerStyle::width(detail, detailSize);
    const double gap = detail.empty() ? 0 : detailGap;
    // The title gives way first, then the detail; the keys never do.
    const double titleWidth =
        std::min(PickerStyle::width(title, titleSize), std::max(0.0, room - gap - detailWidth));
    PickerStyle::paintRuns(painter, QRectF(left, cell.top(), titleWidth, cell.height()), title, titleSize,
                           colours, Qt::ElideRight);
    // The detail follows the title's actual width, so a short title pulls it left. In a room of 60
    // with a detail 100 wide, the title gets 0, and the detail starts 8 in and is cut to 52.
    const double detailLeft = left + titleWidth + gap;
    PickerStyle::paintRuns(
        painter,
        QRectF(detailLeft, cell.top(), std::min(detailWidth, left + room - detailLeft), cell.height()),
        detail, detailSize, colours, Qt::ElideLeft);
}

// Asked of every line when the list lays out, so it never makes one.
double paletteLineHeight(const QModelIndex& index) {
    return PaletteLines::lineHeight(PaletteLinesModel::isHeadingAt(index));
}

void paintPaletteLine(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) {
    const PaletteLine* line = PaletteLinesModel::lineAt(index);
    if (!line) {
        return;
    }
    const QRectF bounds(option.rect);
    // Headings get their side padding here; rows pass their full bounds on, and paintSymbolRow()
    // returns the cell for the rest.
    if (const PaletteLine::Heading* heading = line->asHeading()) {
        PickerStyle::paintHeading(painter, bounds.adjusted(linePadding, 0, -linePadding, 0),
                                  PaletteLines::headingText(heading->section), option.palette);
    } else {
        // Relies on a line that is not a heading being a row, since asRow() is dereferenced
        // directly.
        paintRow(painter, bounds, *line->asRow(), option.state.testFlag(QStyle::State_Selected),
                 option.palette);
    }
}

} // namespace

PaletteLineDelegate::PaletteLineDelegate(QObject* parent)
    : PickerLineDelegate(&paletteLineHeight, &paintPaletteLine, parent) {}

} // namespace kestrova::ui
