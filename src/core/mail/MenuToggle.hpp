#pragma once

// Which state a toggling Mail menu item (Mute / Unmute) is in, judged from its live title in
// Mail's language.

#include "core/mail/MailStrings.hpp"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

/// One state of a toggling menu item.
struct MenuToggleTitle {
    /// The Mail strings under which the item shows this state.
    std::vector<MailString> strings;
    /// The toast shown after pressing the item in this state.
    std::string successToast;

    bool operator==(const MenuToggleTitle&) const = default;
};

namespace MenuToggle {

/// The one state whose strings match the live title; nothing when no state or several match.
std::optional<MenuToggleTitle> choose(std::span<const MenuToggleTitle> states,
                                      std::optional<std::string_view> title, const MailStrings& strings);

} // namespace MenuToggle

} // namespace kestrova
