#pragma once

// The simulated Mail's menu bar, drawn from its state: the top menus with Mail's identifiers,
// every item the system looks for under its usual top menu, titles from the string tables of the
// state's language, and the mailbox submenus with one untitled-by-identifier item per mailbox.

#include "sim/mail/MailModel.hpp"
#include "sim/mail/MailTree.hpp"

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kestrova::sim {

/// Ways the simulated Mail's menus depart from the usual ones, each to break one rule.
struct MailMenuQuirks {
    /// Mail shows no menu bar at all.
    bool noMenuBar = false;
    /// Items shown without their identifier.
    std::set<std::string> missingIdentifiers{};
    /// Items shown under another top menu: item identifier → top menu identifier.
    std::map<std::string, std::string> movedItems{};
    /// Items added to the Services submenu of Mail's application menu, in groups of a hundred.
    std::size_t extraServices = 0;
    bool operator==(const MailMenuQuirks&) const = default;
};

namespace MailMenus {

/// The key of the menu bar element.
inline constexpr std::string_view menuBarKey = "menubar";
/// File › Close, which closes the focused window.
inline constexpr std::string_view close = "Mail.menuBar.fileMenu.close";
/// View › Sort By › From, the one sort by no date the simulated Mail offers.
inline constexpr std::string_view sortByFrom = "Mail.menuBar.viewMenu.sortBy.from";
/// The menu glyph of the Delete key (⌫) in an item's key equivalent.
inline constexpr std::int64_t deleteLeftGlyph = 23;

/// The menu bar's elements below the application; nothing with `noMenuBar`.
std::vector<MailNodeSpec> menuBar(const MailState& state, const MailMenuQuirks& quirks);

} // namespace MailMenus

} // namespace kestrova::sim
