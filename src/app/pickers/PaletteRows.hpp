#pragma once

// The Command Palette's lines for one keystroke: the palette's ranking kept as places, a heading
// before the first row of each section, and each row made with its highlights only when the list
// draws it.

#include "app/pickers/PaletteLines.hpp"
#include "app/pickers/PickerRows.hpp"
#include "core/palette/CommandPalette.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace kestrova {

class PaletteRows final : public PickerRows<PaletteLine> {
public:
    /// The lines `palette` shows for the search field's text; none when nothing matches.
    PaletteRows(std::shared_ptr<const CommandPalette> palette, std::string_view query);

    /// Answered without making the line.
    bool isHeading(std::size_t line) const { return !entries_.at(line).position; }
    /// What a row line stands for, without making the row; nothing for a heading.
    const PaletteItem* item(std::size_t line) const;
    /// The first row line standing for `item`; nothing when no row does.
    std::optional<int> find(const PaletteItem& item) const;
    /// The first row line; nothing without rows.
    std::optional<int> firstRow() const;
    /// The row lines, ascending: every line but the headings.
    std::vector<int> rowLines() const;

private:
    /// A heading of `section`, or the row at `position` of the ranking.
    struct Entry {
        PaletteSection section;
        std::optional<std::size_t> position;

        static Entry heading(PaletteSection section) { return {section, std::nullopt}; }
        static Entry row(const Entry& ranked) { return ranked; }
    };

    PaletteLine make(std::size_t line) const override;

    std::shared_ptr<const CommandPalette> palette_;
    CommandPalette::Ranking ranking_;
    std::vector<Entry> entries_;
};

} // namespace kestrova
