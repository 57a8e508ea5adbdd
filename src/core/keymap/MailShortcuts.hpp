#pragma once

// Mail's own menu shortcuts as help sections, for the keymap that binds almost no keys of its
// own: the help overlay then shows what Mail's menus offer, with Kestrova's few keys after them.

#include "core/keymap/HelpSheet.hpp"
#include "core/mail/MailMenuTree.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

class EffectiveKeymap;
class LayoutFallback;

namespace MailShortcuts {

inline constexpr std::string_view title = "Mail’s keyboard shortcuts";
/// The globe symbol in its text presentation.
inline constexpr std::string_view globe = "🌐︎";

/// Key texts of special key characters of a menu item, by Unicode scalar.
const std::map<char32_t, std::string>& specialCharacters();
/// Key texts of menu glyph codes, the function keys included.
const std::map<std::int64_t, std::string>& glyphs();
/// Key texts of virtual key codes, for items whose key character says nothing.
const std::map<std::int64_t, std::string>& virtualKeys();

/// One section per top menu of Mail's menu bar that has shortcuts, titled as the menu.
std::vector<HelpSection> sections(const std::vector<MailMenuNode>& menus);
/// Appends an entry for every item with a shortcut in the subtree, described by the titles of
/// the submenus leading to it (`path`) and its own; an entry already in `entries` is not repeated.
void collect(const std::vector<MailMenuNode>& nodes, const std::vector<std::string>& path,
             std::vector<HelpEntry>& entries);

/// The shortcut text of a menu item ("⇧⌘N", "⌥⌘↩"), or nothing when it has none. `modifiers` is
/// the mask as Mail's menu reports it: 1 Shift, 2 Option, 4 Control, 8 no Command, 16 Globe.
std::optional<std::string> label(const std::optional<std::string>& character, std::int64_t modifiers,
                                 std::optional<std::int64_t> glyph, std::optional<std::int64_t> virtualKey);
std::optional<std::string> label(const MailMenuNode& node);
/// The key-cap text of a menu item's key character.
std::optional<std::string> key(std::string_view character);

/// Whether the menu reader enters the submenu of the item with this identifier at this depth (0
/// for the top menus); submenus of the user's mailboxes and the Services menu are never read.
bool readsSubmenu(std::optional<std::string_view> identifier, int depth);

/// The overlay: Mail's sections, then a "Kestrova" section with the Command Palette and every key
/// of the keymap.
std::vector<HelpSection> sheet(const std::vector<HelpSection>& mail, const EffectiveKeymap& keymap,
                               const LayoutFallback* layout);

} // namespace MailShortcuts

} // namespace kestrova
