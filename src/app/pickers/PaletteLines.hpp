#pragma once

// The lines of the Command Palette's list and the panel's heights, in points.

#include "core/palette/PaletteItem.hpp"
#include "core/palette/PaletteRow.hpp"
#include "core/palette/PaletteSection.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace kestrova {

/// One line of the palette's list: a section heading, or a row the user can choose.
struct PaletteLine {
    struct Heading {
        PaletteSection section;
        bool operator==(const Heading&) const = default;
    };
    using Value = std::variant<Heading, PaletteRow>;

    Value value;

    static PaletteLine heading(PaletteSection section) { return {Heading{section}}; }
    static PaletteLine row(PaletteRow row) { return {std::move(row)}; }

    const PaletteRow* asRow() const { return std::get_if<PaletteRow>(&value); }
    const Heading* asHeading() const { return std::get_if<Heading>(&value); }

    bool operator==(const PaletteLine&) const = default;
};

namespace PaletteLines {

inline constexpr double panelWidth = 560;
inline constexpr double rowHeight = 32;
inline constexpr double headingHeight = 26;
/// The list grows no taller; more lines scroll.
inline constexpr double listCap = 340;
/// The 52-point header with the search field and the 28-point footer with the key hints.
inline constexpr double chromeHeight = 80;

/// The rows with a heading before the first row of each section; no rows give no lines.
std::vector<PaletteLine> lines(const std::vector<PaletteRow>& rows);

/// A heading's height or a row's.
double lineHeight(bool isHeading);
double height(const PaletteLine& line);
/// The panel's height for these lines (`PaletteLine`s by index): the list as tall as its lines, or
/// one row's height for the status line when there are none, at most `listCap`, plus the header,
/// the footer and the insets. Only the lines within the cap are looked at.
template <typename Lines> double panelHeight(const Lines& lines, double listInset) {
    double list = lines.size() == 0 ? rowHeight : 0;
    for (std::size_t index = 0; index < lines.size() && list < listCap; ++index) {
        list += height(lines[index]);
    }
    return 2 * listInset + chromeHeight + std::min(list, listCap);
}
/// The panel's height with its list at the cap.
double fullHeight(double listInset);

/// The heading's text.
std::string_view headingText(PaletteSection section);
/// The symbol shown at the start of a row for its item.
std::string_view symbol(const PaletteItem& item);
/// A row without keys says "no key", unless it is a mailbox, which never has keys.
bool showsNoKey(const PaletteRow& row);
inline constexpr std::string_view noKeyText = "no key";

} // namespace PaletteLines

} // namespace kestrova
