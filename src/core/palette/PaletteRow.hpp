#pragma once

#include "core/keys/LayoutKeys.hpp"
#include "core/palette/PaletteItem.hpp"
#include "core/palette/PaletteSection.hpp"

#include <optional>
#include <string>
#include <vector>

namespace kestrova {

/// One row of the Command Palette.
struct PaletteRow {
    PaletteItem item;
    PaletteSection section;
    std::string title;
    /// Character positions in `title` that the query matched.
    std::vector<int> highlights;
    /// A mailbox row's parent path; nothing for other rows.
    std::optional<std::string> detail;
    /// The key caps at the right of the row; none for mailbox rows.
    std::vector<KeyLabel> keys;

    bool operator==(const PaletteRow&) const = default;
};

} // namespace kestrova
