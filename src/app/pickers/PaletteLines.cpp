#include "app/pickers/PaletteLines.hpp"

#include "app/pickers/SectionedLines.hpp"
#include "core/support/RawValues.hpp"

#include <algorithm>

namespace kestrova::PaletteLines {

std::vector<PaletteLine> lines(const std::vector<PaletteRow>& rows) {
    return sectionedLines<PaletteLine>(rows);
}

double height(const PaletteLine& line) {
    return line.asHeading() ? headingHeight : rowHeight;
}

double panelHeight(const std::vector<PaletteLine>& lines, double listInset) {
    double list = 0;
    for (const PaletteLine& line : lines) {
        list += height(line);
        if (list >= listCap) {
            break;
        }
    }
    if (lines.empty()) {
        list = rowHeight;
    }
    return 2 * listInset + chromeHeight + std::min(list, listCap);
}

double fullHeight(double listInset) {
    return 2 * listInset + chromeHeight + listCap;
}

std::string_view headingText(PaletteSection section) {
    return rawValue(section);
}

std::string_view symbol(const PaletteItem& item) {
    if (item.asMailbox()) {
        return "folder";
    }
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
    return "chevron.right";
}

bool showsNoKey(const PaletteRow& row) {
    return row.keys.empty() && !row.item.asMailbox();
}

} // namespace kestrova::PaletteLines
