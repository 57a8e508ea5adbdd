/*
 * Searches a recorded menu bar and converts it to and from JSON. A search for a spec visits the
 * top menus in the order the spec gives and runs a level-by-level search below each until one
 * answers; the result is a copy, so it does not depend on the tree afterwards. Decoding goes from
 * text to a parsed value to mutually recursive node readers that carry the depth, and one refused
 * node refuses the whole document instead of yielding a partial tree.
 */
#include "core/mail/MailMenuTree.hpp"

#include "core/mail/MailMenuIdentifier.hpp"
#include "core/support/JsonFields.hpp"

#include <nlohmann/json.hpp>

namespace kestrova {

namespace {

using Level = std::vector<const MailMenuNode*>;

// The pointers refer into `node`, so the tree must stay unchanged while a level is in use. An
// absent submenu and an empty one both give an empty level.
Level childrenOf(const MailMenuNode& node) {
    Level level;
    if (node.children) {
        for (const MailMenuNode& child : *node.children) {
            level.push_back(&child);
        }
    }
    return level;
}

std::optional<MailMenuNode> findBelow(const MailMenuNode& top, std::string_view identifier) {
    Level level = childrenOf(top);
    while (!level.empty()) {
        // The nodes of one level are all compared before any of the next, so an item directly in
        // the menu wins over one with the same identifier inside an earlier sibling's submenu.
        Level next;
        for (const MailMenuNode* node : level) {
            if (node->identifier == identifier) {
                return *node;
            }
            // The identifier was compared first, so an item whose submenu is skipped can still be
            // found itself; only what lies below it stays out of reach.
            if (MailMenuIdentifier::searchesSubmenu(node->identifier)) {
                const Level below = childrenOf(*node);
                next.insert(next.end(), below.begin(), below.end());
            }
        }
        level = std::move(next);
    }
    return std::nullopt;
}

std::optional<MailMenuNode> decodeNode(const nlohmann::json& json, std::size_t depth);

// An array of nodes at `depth` (the top menus are at depth 1).
std::optional<std::vector<MailMenuNode>> decodeNodes(const nlohmann::json& json, std::size_t depth) {
    if (!json.is_array()) {
        return std::nullopt;
    }
    std::vector<MailMenuNode> nodes;
    nodes.reserve(json.size());
    for (const nlohmann::json& element : json) {
        auto node = decodeNode(element, depth);
        if (!node) {
            return std::nullopt;
        }
        nodes.push_back(std::move(*node));
    }
    return nodes;
}

std::optional<MailMenuNode> decodeNode(const nlohmann::json& json, std::size_t depth) {
    using JsonFields::readOptional;
    MailMenuNode node;
    // The depth is checked before anything is read, which bounds the recursion: with a limit of
    // 64, a node at depth 64 is accepted and one at depth 65 is refused.
    if (depth > MailMenuNode::maxNestingDepth || !json.is_object() ||
        !readOptional(json, "identifier", node.identifier) || !readOptional(json, "title", node.title) ||
        !readOptional(json, "enabled", node.enabled) ||
        !readOptional(json, "keyEquivalent", node.keyEquivalent) ||
        !readOptional(json, "modifiers", node.modifiers) ||
        !readOptional(json, "virtualKey", node.virtualKey) || !readOptional(json, "glyph", node.glyph)) {
        return std::nullopt;
    }
    const auto children = json.find("children");
    // A missing or null "children" leaves the field absent, while an empty array gives a present
    // but empty list; toJson keeps the same distinction. Any other kind is refused by decodeNodes.
    if (children != json.end() && !children->is_null()) {
        node.children = decodeNodes(*children, depth + 1);
        if (!node.children) {
            return std::nullopt;
        }
    }
    return node;
}

} // namespace

std::optional<MailMenuNode> MailMenuNode::find(std::string_view identifier) const {
    return findBelow(*this, identifier);
}

nlohmann::json MailMenuNode::toJson() const {
    nlohmann::json json = nlohmann::json::object();
    JsonFields::writeOptional(json, "identifier", identifier);
    JsonFields::writeOptional(json, "title", title);
    JsonFields::writeOptional(json, "enabled", enabled);
    JsonFields::writeOptional(json, "keyEquivalent", keyEquivalent);
    JsonFields::writeOptional(json, "modifiers", modifiers);
    JsonFields::writeOptional(json, "virtualKey", virtualKey);
    JsonFields::writeOptional(json, "glyph", glyph);
    if (children) {
        nlohmann::json array = nlohmann::json::array();
        for (const MailMenuNode& child : *children) {
            array.push_back(child.toJson());
        }
        json["children"] = std::move(array);
    }
    return json;
}

std::optional<MailMenuNode> MailMenuNode::fromJson(const nlohmann::json& json) noexcept {
    try {
        return decodeNode(json, 1);
    } catch (const std::exception&) {
        // The kinds are checked before every read, so only allocation can get here.
        return std::nullopt;
    }
}

std::optional<MailMenuNode> MailMenuTree::find(const MailMenuItemSpec& spec) const {
    std::vector<std::optional<std::string>> topMenus;
    for (const MailMenuNode& menu : menus) {
        topMenus.push_back(menu.identifier);
    }
    // The order of the top menus outranks depth: a deep match in the preferred menu is returned
    // before a shallow one in a later menu.
    for (const std::size_t index : spec.searchOrder(topMenus)) {
        if (auto found = menus[index].find(spec.identifier)) {
            return found;
        }
    }
    return std::nullopt;
}

bool MailMenuTree::contains(std::string_view identifier) const {
    for (const MailMenuNode& menu : menus) {
        // find skips the node it starts from, so the top menu's own identifier has to be compared
        // here.
        if (menu.identifier == identifier || menu.find(identifier)) {
            return true;
        }
    }
    return false;
}

nlohmann::json MailMenuTree::toJson() const {
    nlohmann::json json = nlohmann::json::object();
    json["source"] = source;
    JsonFields::writeOptional(json, "note", note);
    json["macOS"] = macOS;
    json["mailVersion"] = mailVersion;
    JsonFields::writeOptional(json, "language", language);
    nlohmann::json array = nlohmann::json::array();
    for (const MailMenuNode& menu : menus) {
        array.push_back(menu.toJson());
    }
    json["menus"] = std::move(array);
    return json;
}

std::optional<MailMenuTree> MailMenuTree::fromJson(const nlohmann::json& json) noexcept {
    try {
        using JsonFields::readOptional;
        using JsonFields::readRequired;
        MailMenuTree tree;
        if (!json.is_object() || !readRequired(json, "source", tree.source) ||
            !readOptional(json, "note", tree.note) || !readRequired(json, "macOS", tree.macOS) ||
            !readRequired(json, "mailVersion", tree.mailVersion) ||
            !readOptional(json, "language", tree.language)) {
            return std::nullopt;
        }
        const auto menus = json.find("menus");
        // Unlike "children", "menus" is required, and null is refused too because decodeNodes
        // accepts only arrays; an empty array is a valid tree without menus.
        if (menus == json.end()) {
            return std::nullopt;
        }
        auto nodes = decodeNodes(*menus, 1);
        if (!nodes) {
            return std::nullopt;
        }
        tree.menus = std::move(*nodes);
        return tree;
    } catch (const std::exception&) {
        // The kinds are checked before every read, so only allocation can get here.
        return std::nullopt;
    }
}

std::optional<MailMenuTree> MailMenuTree::fromJsonText(std::string_view text) noexcept {
    try {
        const nlohmann::json json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
        // With exceptions off, malformed text yields a discarded value instead of a throw, so it
        // is turned into nothing before fromJson sees it.
        return json.is_discarded() ? std::nullopt : fromJson(json);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace kestrova
