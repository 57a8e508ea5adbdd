/*
 * Turns a ranking into the flat list of lines the palette shows. The constructor ranks the query
 * once and lays headings and rows out as small entries; no line's text is made there. The lookups
 * read those entries, and `make` builds a full line when the base class is first asked for it.
 */
#include "app/pickers/PaletteRows.hpp"

#include "app/pickers/SectionedLines.hpp"

namespace kestrova {

// `palette_` is initialized before `ranking_`, which is computed through it; the palette must not
// be null.
PaletteRows::PaletteRows(std::shared_ptr<const CommandPalette> palette, std::string_view query)
    : palette_(std::move(palette)), ranking_(palette_->ranking(query)) {
    std::vector<Entry> ranked;
    ranked.reserve(ranking_.places.size());
    for (std::size_t position = 0; position < ranking_.places.size(); ++position) {
        ranked.push_back({palette_->section(ranking_, position), position});
    }
    // Sections A, A, B give five entries: heading A, positions 0 and 1, heading B, position 2. So
    // `rowLines` returns 1, 2, 4.
    entries_ = sectionedLines<Entry>(ranked);
    count(entries_.size());
}

const PaletteItem* PaletteRows::item(std::size_t line) const {
    const std::optional<std::size_t> position = entries_.at(line).position;
    return position ? &palette_->item(ranking_, *position) : nullptr;
}

std::optional<int> PaletteRows::find(const PaletteItem& item) const {
    for (std::size_t line = 0; line < entries_.size(); ++line) {
        if (const PaletteItem* offered = this->item(line); offered && *offered == item) {
            return static_cast<int>(line);
        }
    }
    return std::nullopt;
}

std::optional<int> PaletteRows::firstRow() const {
    for (std::size_t line = 0; line < entries_.size(); ++line) {
        if (entries_[line].position) {
            return static_cast<int>(line);
        }
    }
    return std::nullopt;
}

std::vector<int> PaletteRows::rowLines() const {
    std::vector<int> rows;
    rows.reserve(ranking_.places.size());
    for (std::size_t line = 0; line < entries_.size(); ++line) {
        if (entries_[line].position) {
            rows.push_back(static_cast<int>(line));
        }
    }
    return rows;
}

// The index needs no check here: the base class has already checked it against the count set from
// `entries_`.
PaletteLine PaletteRows::make(std::size_t line) const {
    const Entry& entry = entries_[line];
    if (!entry.position) {
        return PaletteLine::heading(entry.section);
    }
    return PaletteLine::row(palette_->row(ranking_, *entry.position));
}

} // namespace kestrova
