#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

/// One Mail menu item to press or check, with the top menu in which it is searched first.
struct MailMenuItemSpec {
    /// The item's Accessibility identifier.
    std::string identifier;
    /// Identifier of the top menu in which the item normally lives.
    std::string topMenu;
    /// When true the item counts only inside `topMenu`; otherwise every top menu is searched.
    bool mustBeInTopMenu = false;

    MailMenuItemSpec(std::string_view identifier, std::string_view topMenu, bool mustBeInTopMenu = false)
        : identifier(identifier), topMenu(topMenu), mustBeInTopMenu(mustBeInTopMenu) {}

    /// Indices of the menu bar's top menus (given by identifier, in menu-bar order) in the order in
    /// which they are searched: those bearing `topMenu` first, then, unless `mustBeInTopMenu`, all
    /// others in menu-bar order.
    std::vector<std::size_t> searchOrder(std::span<const std::optional<std::string>> topMenus) const;

    bool operator==(const MailMenuItemSpec&) const = default;
};

} // namespace kestrova

template <> struct std::hash<kestrova::MailMenuItemSpec> {
    std::size_t operator()(const kestrova::MailMenuItemSpec& spec) const noexcept;
};
