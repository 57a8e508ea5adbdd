#pragma once

#include "core/support/RawValues.hpp"

#include <array>

namespace kestrova {

/// The group a palette row is shown in; the raw values are the headings. Equally ranked groups
/// are shown in this order.
enum class PaletteSection { recent, commands, mailboxes, actions };

template <> struct RawValues<PaletteSection> {
    static constexpr std::array table{
        RawValue<PaletteSection>{PaletteSection::recent, "Recent"},
        RawValue<PaletteSection>{PaletteSection::commands, "Commands"},
        RawValue<PaletteSection>{PaletteSection::mailboxes, "Mailboxes"},
        RawValue<PaletteSection>{PaletteSection::actions, "Actions"},
    };
};

} // namespace kestrova
