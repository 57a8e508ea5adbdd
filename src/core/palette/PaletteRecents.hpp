#pragma once

#include "core/palette/PaletteItem.hpp"

#include <cstddef>
#include <string>
#include <vector>

namespace kestrova {

/// The last items chosen in the Command Palette, newest first, and their stored form: one string
/// per Command ("command.archive") or action ("action.openSettings"); mailbox choices live in
/// memory only.
struct PaletteRecents {
    static constexpr std::size_t capacity = 3;

    std::vector<PaletteItem> items;

    /// Keeps the first three items.
    explicit PaletteRecents(std::vector<PaletteItem> items = {});
    /// Reads the stored strings, skipping those that name nothing and repeats of earlier ones.
    static PaletteRecents fromStored(const std::vector<std::string>& stored);

    /// Puts the item first, once, and keeps the first three.
    void add(const PaletteItem& item);
    std::vector<std::string> stored() const;

    bool operator==(const PaletteRecents&) const = default;
};

} // namespace kestrova
