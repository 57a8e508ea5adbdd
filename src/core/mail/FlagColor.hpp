#pragma once

#include "core/mail/MailMenuItemSpec.hpp"
#include "core/support/RawValues.hpp"

#include <array>
#include <string_view>

namespace kestrova {

/// Mail's seven flag colours; the raw value is what settings and filing shortcuts store.
enum class FlagColor { red, orange, yellow, green, blue, purple, gray };

template <> struct RawValues<FlagColor> {
    static constexpr std::array table{
        RawValue{FlagColor::red, "red"},       RawValue{FlagColor::orange, "orange"},
        RawValue{FlagColor::yellow, "yellow"}, RawValue{FlagColor::green, "green"},
        RawValue{FlagColor::blue, "blue"},     RawValue{FlagColor::purple, "purple"},
        RawValue{FlagColor::gray, "gray"},
    };
};

/// The colour's English display name ("Red").
std::string_view name(FlagColor color);
/// The colour's item in Mail's flag menu, searched in the Message menu first.
MailMenuItemSpec menuItem(FlagColor color);

} // namespace kestrova
