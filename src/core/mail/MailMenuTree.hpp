#pragma once

// A recorded copy of Mail's menu bar and the searches the self-check runs on it. The searches
// follow the same rules as the live menu search, so a recording and the live menu bar answer
// alike.

#include "core/mail/MailMenuItemSpec.hpp"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

/// One menu or menu item as Mail reported it; a field Mail did not report is absent.
struct MailMenuNode {
    /// Decoding refuses nodes nested deeper than this (Mail's menus are a few levels deep), so
    /// that a hostile document cannot exhaust the stack.
    static constexpr std::size_t maxNestingDepth = 64;

    /// "AXIdentifier".
    std::optional<std::string> identifier;
    /// "AXTitle".
    std::optional<std::string> title;
    /// "AXEnabled".
    std::optional<bool> enabled;
    /// "AXMenuItemCmdChar"; absent when Mail reports none or an empty one.
    std::optional<std::string> keyEquivalent;
    /// "AXMenuItemCmdModifiers", the mask as Mail reports it.
    std::optional<std::int64_t> modifiers;
    /// "AXMenuItemCmdVirtualKey".
    std::optional<std::int64_t> virtualKey;
    /// "AXMenuItemCmdGlyph".
    std::optional<std::int64_t> glyph;
    /// The items of the submenu, in menu order; absent when the reader did not enter it.
    std::optional<std::vector<MailMenuNode>> children;

    /// The first node below this one bearing `identifier`, breadth first (a shallower match
    /// wins), never entering the submenus that menu searches skip. The node itself is never
    /// compared.
    std::optional<MailMenuNode> find(std::string_view identifier) const;

    /// The keyed form; only present fields are written.
    nlohmann::json toJson() const;
    /// Nothing when a value has the wrong type or the nesting is implausibly deep; never throws.
    static std::optional<MailMenuNode> fromJson(const nlohmann::json& json) noexcept;

    bool operator==(const MailMenuNode&) const = default;
};

/// Mail's menu bar at one moment.
struct MailMenuTree {
    /// Where the copy came from; the recorder writes "live".
    std::string source;
    /// Free text; absent in live recordings.
    std::optional<std::string> note;
    std::string macOS;
    std::string mailVersion;
    /// The language code calibration found for Mail; absent when it was not settled.
    std::optional<std::string> language;
    /// The top menus in menu-bar order.
    std::vector<MailMenuNode> menus;

    /// The first node bearing the item's identifier below the top menus, searched in the item's
    /// search order. A top menu's own identifier is never matched.
    std::optional<MailMenuNode> find(const MailMenuItemSpec& spec) const;
    /// Whether a top menu, or any node a search can reach below one, bears `identifier`.
    bool contains(std::string_view identifier) const;

    /// The keyed form; only present optional fields are written.
    nlohmann::json toJson() const;
    /// Nothing when "source", "macOS", "mailVersion" or "menus" is missing, a value has the wrong
    /// type, or the nesting is implausibly deep; never throws.
    static std::optional<MailMenuTree> fromJson(const nlohmann::json& json) noexcept;
    /// As fromJson, from JSON text; text that is not JSON gives nothing.
    static std::optional<MailMenuTree> fromJsonText(std::string_view text) noexcept;

    bool operator==(const MailMenuTree&) const = default;
};

} // namespace kestrova
