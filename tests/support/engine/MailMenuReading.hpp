/*
 * Turns an application's menu bar into a nested tree, or finds one menu item by its identifier,
 * reading the live elements afresh on each call. Building the tree goes depth first: an item
 * becomes a node, then its submenu is read the same way, under one item budget shared by all top
 * menus. Searching goes breadth first and returns the element itself, with neither that budget nor
 * the depth limit applied.
 */
#pragma once

// Reads Mail's menu bar through the Accessibility wrappers the way the menu readers do: top
// menus in order, a menu as the first "AXMenu" child of its item, no descent into the mailbox
// submenus, at most 2000 items and five levels of submenus, titles only of items whose
// identifiers carry no user content.

#include "core/mail/MailMenuIdentifier.hpp"
#include "core/mail/MailMenuTree.hpp"
#include "engine/accessibility/AX.hpp"

#include <optional>
#include <string>
#include <vector>

namespace kestrova::testing {

class MailMenuReading {
public:
    static constexpr int maxItems = 2000;
    // Items directly in a top menu have depth 1, and items down to depth 4 may open a submenu, so
    // the deepest items read have depth 5 and get no children.
    static constexpr int maxDepth = 4;

    MailMenuReading(platform::Accessibility& ax, std::int32_t pid)
        : ax_(ax), app_(ax.createApplication(pid)) {}

    /// The whole menu bar, or nothing without one.
    std::optional<MailMenuTree> tree() {
        const auto bar = element(app_, "AXMenuBar");
        if (!bar) {
            return std::nullopt;
        }
        // The budget starts anew for each tree; otherwise a second call could return a shorter
        // one.
        count_ = 0;
        MailMenuTree tree;
        // Fixed labels, not values read from Mail.
        tree.source = "live";
        tree.macOS = "14.0";
        tree.mailVersion = "16.0";
        for (const platform::AXElement& top : AX::children(ax_, *bar, 30, true)) {
            // Passing false means a top menu's title is read whatever its identifier.
            MailMenuNode node = nodeOf(top, false);
            node.children = level(top, 1);
            tree.menus.push_back(std::move(node));
        }
        return tree;
    }

    /// The first item bearing `identifier`, breadth first below every top menu.
    std::optional<platform::AXElement> find(const std::string& identifier) {
        const auto bar = element(app_, "AXMenuBar");
        std::vector<platform::AXElement> pending =
            bar ? AX::children(ax_, *bar, 30, true) : std::vector<platform::AXElement>{};
        // The list grows inside the loop, so it is walked by index: push_back may reallocate and
        // would invalidate an iterator.
        for (std::size_t next = 0; next < pending.size(); ++next) {
            const auto menu = menuOf(pending[next]);
            for (const platform::AXElement& item :
                 menu ? AX::children(ax_, *menu, 200, true) : std::vector<platform::AXElement>{}) {
                const auto itemIdentifier = text(item, "AXIdentifier");
                if (itemIdentifier == identifier) {
                    return item;
                }
                // A submenu joins the end of the list, so the menus already waiting are searched
                // before it.
                if (MailMenuIdentifier::searchesSubmenu(itemIdentifier)) {
                    pending.push_back(item);
                }
            }
        }
        return std::nullopt;
    }

    // Gives the title even where the tree would withhold it as user content.
    std::optional<std::string> title(const std::string& identifier) {
        const auto item = find(identifier);
        return item ? text(*item, "AXTitle") : std::nullopt;
    }

    // Nothing when the attribute is missing or is not a string.
    std::optional<std::string> text(const platform::AXElement& of, const std::string& name) {
        const auto value = AX::attribute(ax_, of, name);
        const auto* found = value ? value->as<std::string>() : nullptr;
        return found ? std::optional(*found) : std::nullopt;
    }

private:
    std::optional<platform::AXElement> element(const platform::AXElement& of, const std::string& name) {
        const auto value = AX::attribute(ax_, of, name);
        const auto* found = value ? value->as<platform::AXElement>() : nullptr;
        return found ? std::optional(*found) : std::nullopt;
    }

    std::optional<platform::AXElement> menuOf(const platform::AXElement& item) {
        for (const platform::AXElement& child : AX::children(ax_, item, 4, true)) {
            if (text(child, "AXRole") == "AXMenu") {
                return child;
            }
        }
        return std::nullopt;
    }

    MailMenuNode nodeOf(const platform::AXElement& item, bool keepTitleRule) {
        MailMenuNode node;
        node.identifier = text(item, "AXIdentifier");
        // An item without an identifier counts as user content too, since nothing tells its title
        // apart from the user's own text.
        const bool userContent = !node.identifier ||
                                 !node.identifier->starts_with(MailMenuIdentifier::menuBarPrefix) ||
                                 MailMenuIdentifier::titlesWithUserContent().contains(*node.identifier);
        if (!keepTitleRule || !userContent) {
            node.title = text(item, "AXTitle");
        }
        const auto enabled = AX::attribute(ax_, item, "AXEnabled");
        if (enabled && enabled->as<bool>()) {
            node.enabled = *enabled->as<bool>();
        }
        node.keyEquivalent = text(item, "AXMenuItemCmdChar");
        if (node.keyEquivalent && node.keyEquivalent->empty()) {
            node.keyEquivalent.reset();
        }
        const auto glyph = AX::attribute(ax_, item, "AXMenuItemCmdGlyph");
        if (glyph && glyph->as<std::int64_t>() && *glyph->as<std::int64_t>() != 0) {
            node.glyph = *glyph->as<std::int64_t>();
        }
        const auto modifiers = AX::attribute(ax_, item, "AXMenuItemCmdModifiers");
        // Modifiers count only beside a key or glyph, so both must be settled first: an empty key
        // with glyph 0 leaves the modifiers unread into the node, while key "N" with modifiers 0
        // stores the 0.
        if ((node.keyEquivalent || node.glyph) && modifiers && modifiers->as<std::int64_t>()) {
            node.modifiers = *modifiers->as<std::int64_t>();
        }
        return node;
    }

    std::vector<MailMenuNode> level(const platform::AXElement& owner, int depth) {
        std::vector<MailMenuNode> nodes;
        const auto menu = menuOf(owner);
        if (!menu) {
            return nodes;
        }
        for (const platform::AXElement& item : AX::children(ax_, *menu, 200, true)) {
            // Once the budget is spent, the enclosing levels stop here as well, and the tree comes
            // back cut short without a sign of it.
            if (count_ >= maxItems) {
                break;
            }
            ++count_;
            MailMenuNode node = nodeOf(item, true);
            // The title is read directly because the node withholds it from an item without an
            // identifier. An item with neither is dropped, though it has already used one of the
            // budget.
            if (!node.identifier && text(item, "AXTitle").value_or("").empty()) {
                continue;
            }
            if (node.identifier && MailMenuIdentifier::mailboxSubmenus().contains(*node.identifier)) {
                node.children = std::vector<MailMenuNode>{};
            } else if (depth <= maxDepth && menuOf(item)) {
                node.children = level(item, depth + 1);
            }
            nodes.push_back(std::move(node));
        }
        return nodes;
    }

    platform::Accessibility& ax_;
    platform::AXElement app_;
    int count_ = 0;
};

} // namespace kestrova::testing
