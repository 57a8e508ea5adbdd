#pragma once

// The only walker of Mail's menu bar. Every operation is bounded in time (a deadline or budget
// checked before each call, and a messaging time-out on each call) and in size (the limits below),
// so it ends within them whatever Mail does. No state of its own; runs on its caller's thread.

#include "core/commands/FailureReason.hpp"
#include "core/mail/MailMenuItemSpec.hpp"
#include "core/mail/MailMenuTree.hpp"
#include "engine/accessibility/AXAttributes.hpp"
#include "engine/accessibility/AXBudget.hpp"
#include "engine/mail/MenuLookup.hpp"
#include "platform/ax/Accessibility.hpp"
#include "platform/clock/Clock.hpp"

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace kestrova::MailMenuBar {

/// Top menus considered: the menu bar's first children.
inline constexpr int maxTopMenus = 30;
/// Children looked at for an element's menu.
inline constexpr int maxMenuCandidates = 4;
/// Items read from one menu.
inline constexpr int maxMenuItems = 200;
/// Menu levels searched below one top menu: its own menu and four levels of submenus.
inline constexpr int maxSearchLevels = 5;
/// Items one search examines, shared by all its top menus.
inline constexpr int searchItemAllowance = 600;
/// Items one tree read counts.
inline constexpr int treeItemAllowance = 2000;
/// A tree read enters the submenus of items down to this depth (menu-bar items are depth 0).
inline constexpr int maxTreeSubmenuDepth = 4;
/// The span of a submenu listing.
inline constexpr Duration submenuItemsSpan = Duration::seconds(2.0);

/// The menu item, with its live title and enabled state from the read that matched it.
struct Found {
    platform::AXElement element;
    std::optional<std::string> title;
    std::optional<bool> enabled;
    bool operator==(const Found&) const = default;
};
using Failed = MenuLookupFailed;
using Missing = MenuLookupMissing;
using Lookup = MenuLookup<Found>;

/// Thrown by a tree read when its cancellation test answers true.
struct Cancelled : std::exception {
    const char* what() const noexcept override { return "menu read cancelled"; }
};

struct TreeReading {
    /// Keep every title; otherwise only those of Mail's own items that carry no user content.
    bool keepsAllTitles = false;
    /// Enter only the submenus that the shortcut reading needs.
    bool shortcutSubmenusOnly = false;
    bool operator==(const TreeReading&) const = default;
};

/// One item of a submenu listing.
struct SubmenuItem {
    platform::AXElement item;
    std::optional<std::string> title;
    bool operator==(const SubmenuItem&) const = default;
};

/// Told each item with its batched read; answers whether to stop.
using Visitor = std::function<bool(const platform::AXElement& item, const AXAttributes& facts)>;

const std::vector<std::string>& itemAttributes();
const std::vector<std::string>& treeAttributes();
const std::vector<std::string>& markAttributes();

/// The item bearing `spec`'s identifier, searched in `spec`'s order of top menus. Never throws.
/// With an infinite deadline only the per-call time-out and the size limits bound it.
[[nodiscard]] Lookup find(platform::Accessibility& ax, const platform::Clock& clock,
                          const MailMenuItemSpec& spec, const platform::AXElement& app, Duration timeout,
                          AbsoluteTime deadline);

/// Mail's whole menu bar, one node per top menu; nothing on any failure or cancellation. Cut off
/// without error once the item allowance is spent.
std::optional<std::vector<MailMenuNode>> readTree(platform::Accessibility& ax, const platform::Clock& clock,
                                                  std::int32_t pid, Duration timeout, Duration budget,
                                                  TreeReading reading,
                                                  const std::function<bool()>& isCancelled = {});

/// The menu of a menu or menu-bar item, or nothing. The caller checks the time on `item` first.
/// Throws `AXBudget::OutOfTime` or `AXFailure`.
std::optional<platform::AXElement> submenu(platform::Accessibility& ax, const platform::AXElement& item,
                                           const AXBudget& budget);

/// Visits the items below `element` level by level, taking one from `items` for each. Throws
/// `AXBudget::OutOfTime` or `AXFailure`.
void walk(platform::Accessibility& ax, const platform::AXElement& element, const AXBudget& budget, int& items,
          const std::vector<std::string>& attributes, const Visitor& visit);

/// Whether each of `identifiers` under the top menu `topMenu` shows a check mark; an identifier
/// left out has no known mark. Never throws.
std::map<std::string, bool> marks(platform::Accessibility& ax, const platform::Clock& clock,
                                  const std::set<std::string>& identifiers, const std::string& topMenu,
                                  const platform::AXElement& app, Duration timeout, Duration budget);

/// The items of `item`'s submenu with their titles: empty without a submenu, nothing when a read
/// fails or the span passes.
std::optional<std::vector<SubmenuItem>> submenuItems(platform::Accessibility& ax,
                                                     const platform::Clock& clock,
                                                     const platform::AXElement& item, Duration timeout);

} // namespace kestrova::MailMenuBar
