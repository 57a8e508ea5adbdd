/*
 * Supplies the palette's list with its lines, heights, heading texts and symbols, all as plain
 * functions of their arguments. The height of a line depends only on whether it is a heading,
 * which lets the panel's height be summed without looking at the row itself.
 */
#include "app/pickers/PaletteLines.hpp"

#include "app/pickers/SectionedLines.hpp"
#include "core/support/RawValues.hpp"

namespace kestrova::PaletteLines {

std::vector<PaletteLine> lines(const std::vector<PaletteRow>& rows) {
    return sectionedLines<PaletteLine>(rows);
}

double lineHeight(bool isHeading) {
    return isHeading ? headingHeight : rowHeight;
}

double height(const PaletteLine& line) {
    return lineHeight(line.asHeading() != nullptr);
}

double fullHeight(double listInset) {
    // With the list at its cap this is 80 + 340 = 420 points plus both insets.
    return 2 * listInset + chromeHeight + listCap;
}

std::string_view headingText(PaletteSection section) {
    return rawValue(section);
}

std::string_view symbol(const PaletteItem& item) {
    if (item.asMailbox()) {
        return "folder";
    }
    // What is neither a mailbox nor an action falls back to the chevron.
    const std::optional<PaletteAction> action = item.asAction();
    if (!action) {
        return "chevron.right";
    }
    switch (*action) {
    case PaletteAction::moveTo:
        return "tray.and.arrow.down";
    case PaletteAction::copyTo:
        return "plus.square.on.square";
    case PaletteAction::copyMessageLink:
        return "link";
    case PaletteAction::openSettings:
        return "gearshape";
    }
    // Reached only by an action value outside the cases above, since each of them returns.
    return "chevron.right";
}

bool showsNoKey(const PaletteRow& row) {
    return row.keys.empty() && !row.item.asMailbox();
}

} // namespace kestrova::PaletteLines
