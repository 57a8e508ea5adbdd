/*
 * Checks a recorded copy of Mail's menu bar: finding items in it, asking whether an identifier
 * occurs, and writing it to JSON and back. The searches share one fixture whose titles reveal
 * which of several nodes with the same identifier was found. find() follows a spec's menu order
 * and never returns a top menu, while contains() needs no spec and accepts top menus too. Reading
 * is all or nothing, so one malformed node makes the whole document unreadable.
 */
#include "core/mail/MailMenuTree.hpp"

#include "core/mail/MailMenuIdentifier.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {
namespace {

namespace Id = MailMenuIdentifier;

// An empty title is left absent rather than stored as an empty string, so toJson() writes no title
// for it.
MailMenuNode menuNode(std::string_view identifier, std::string title = {}) {
    MailMenuNode node;
    node.identifier = std::string(identifier);
    if (!title.empty()) {
        node.title = std::move(title);
    }
    return node;
}

// Children are set even when the list is empty, unlike in menuNode, where they stay absent. JSON
// keeps the two apart.
MailMenuNode menu(std::optional<std::string_view> identifier, std::vector<MailMenuNode> children) {
    MailMenuNode node;
    if (identifier) {
        node.identifier = std::string(*identifier);
    }
    node.children = std::move(children);
    return node;
}

// A menu bar with the shapes the searches must handle: an unnamed top menu, two menus bearing
// the Message menu's identifier, a mailbox submenu, an item outside Mail's identifiers, an item
// without an identifier, and one identifier at depths 2 and 3.
MailMenuTree fixtureTree() {
    // The fields run source, note, macOS version, Mail version, language and menus; note is the
    // one left absent here.
    MailMenuTree tree{"live", std::nullopt, "26.0", "16.0", "en", {}};
    tree.menus = {
        menu(std::nullopt, {menuNode(Id::moveToJunk, "Junk in unnamed menu")}),
        menu(Id::messageMenu,
             {menu(Id::moveTo, {menuNode("Mail.menuBar.messageMenu.moveTo.inbox", "Inbox")}),
              menu("Mail.menuBar.messageMenu.sub", {menuNode("Mail.menuBar.messageMenu.deep", "Depth 3")}),
              menu("Plugin.item", {menuNode("Mail.menuBar.messageMenu.pluginChild")}),
              menu(std::nullopt, {menuNode("Mail.menuBar.messageMenu.anonymousChild")}),
              menuNode("Mail.menuBar.messageMenu.deep", "Depth 2"),
              menuNode(Id::archive, "Archive in Message")}),
        menu(Id::editMenu, {menuNode(Id::deleteItem, "Delete"), menuNode(Id::archive, "Archive in Edit")}),
        menuNode(Id::viewMenu),
        menu(Id::messageMenu, {menuNode(Id::replyAll, "Reply All in second Message")}),
    };
    return tree;
}

// A node without a title gives "<untitled>", so that it isn't mistaken for a search that found
// nothing.
std::optional<std::string> foundTitle(const MailMenuTree& tree, const MailMenuItemSpec& spec) {
    const auto node = tree.find(spec);
    return node ? node->title.value_or("<untitled>") : std::optional<std::string>();
}

// Within a menu the search goes level by level: "Depth 2" wins although the submenu holding "Depth
// 3" is listed before it. Plugin.item can itself be found, but its child can't, because matching a
// node and entering its submenu follow different rules. The same holds back the children of the
// mailbox list and of the unnamed submenu. An unnamed top menu is still searched, provided the
// item need not be in the given menu, and a second Message menu counts as the given menu too.
TEST(MailMenuTreeFind, SearchesTopMenuFirstAndShallowerLevelsFirst) {
    const MailMenuTree tree = fixtureTree();
    const struct {
        std::string identifier;
        std::string_view topMenu;
        bool mustBeInTopMenu;
        std::optional<std::string> title;
    } cases[] = {
        {std::string(Id::archive), Id::messageMenu, true, "Archive in Message"},
        {std::string(Id::archive), Id::editMenu, false, "Archive in Edit"},
        {std::string(Id::deleteItem), Id::messageMenu, true, std::nullopt},
        {std::string(Id::deleteItem), Id::messageMenu, false, "Delete"},
        {std::string(Id::moveToJunk), Id::messageMenu, true, std::nullopt},
        {std::string(Id::moveToJunk), Id::messageMenu, false, "Junk in unnamed menu"},
        {std::string(Id::moveToJunk), Id::fileMenu, true, std::nullopt},
        {std::string(Id::replyAll), Id::messageMenu, true, "Reply All in second Message"},
        {"Mail.menuBar.messageMenu.deep", Id::messageMenu, true, "Depth 2"},
        {"Mail.menuBar.messageMenu.moveTo.inbox", Id::messageMenu, false, std::nullopt},
        {"Plugin.item", Id::messageMenu, true, "<untitled>"},
        {"Mail.menuBar.messageMenu.pluginChild", Id::messageMenu, false, std::nullopt},
        {"Mail.menuBar.messageMenu.anonymousChild", Id::messageMenu, false, std::nullopt},
        {std::string(Id::messageMenu), Id::messageMenu, false, std::nullopt}, // a top menu is never matched
        {std::string(Id::viewMenu), Id::viewMenu, false, std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(foundTitle(tree, {testCase.identifier, testCase.topMenu, testCase.mustBeInTopMenu}),
                  testCase.title)
            << testCase.identifier << " in " << testCase.topMenu;
    }
}

// Asks about the whole bar, with no preferred menu, so an item in Edit or in the unnamed menu
// counts. Submenus closed to a search stay closed here as well: the inbox under moveTo is in the
// tree but reported as not contained.
TEST(MailMenuTreeContains, LooksWhereASearchCanReachAndAtTopMenus) {
    const MailMenuTree tree = fixtureTree();
    const struct {
        std::string identifier;
        bool contained;
    } cases[] = {
        {std::string(Id::deleteItem), true}, // even though a must-be-in-Message search misses it
        {std::string(Id::moveToJunk), true},
        {std::string(Id::messageMenu), true},
        {std::string(Id::viewMenu), true},
        {"Mail.menuBar.messageMenu.moveTo.inbox", false},
        {"Mail.menuBar.messageMenu.pluginChild", false},
        {"Mail.menuBar.fileMenu.newMessage", false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(tree.contains(testCase.identifier), testCase.contained) << testCase.identifier;
    }
    // With no menus both questions have a plain negative answer.
    const MailMenuTree empty{"live", std::nullopt, "26.0", "16.0", std::nullopt, {}};
    EXPECT_FALSE(empty.find({Id::archive, Id::messageMenu}));
    EXPECT_FALSE(empty.contains(Id::archive));
}

TEST(MailMenuTreeJson, RoundTripsAndWritesOnlyPresentFields) {
    MailMenuTree tree = fixtureTree();
    tree.note = "recorded by hand";
    MailMenuNode shortcut = menuNode(Id::archive, "Archive");
    // False must be written out, since leaving it out would read back as absent.
    shortcut.enabled = false;
    shortcut.keyEquivalent = "A";
    shortcut.modifiers = 12;
    shortcut.virtualKey = -1;
    // This is the largest signed 64-bit integer; passing it through a double would round it and
    // break the comparison.
    shortcut.glyph = 9223372036854775807;
    // The empty child list must come back as an empty list, not as absent children.
    tree.menus.push_back(menu(Id::fileMenu, {shortcut, menu(Id::sortBy, {})}));

    EXPECT_EQ(MailMenuTree::fromJson(tree.toJson()), tree);
    EXPECT_EQ(MailMenuTree::fromJsonText(tree.toJson().dump()), tree);

    EXPECT_EQ(menuNode(Id::archive).toJson(),
              nlohmann::json::parse(R"({"identifier":"Mail.menuBar.messageMenu.archive"})"));
    const MailMenuTree bare{"live", std::nullopt, "26.0", "16.0", std::nullopt, {}};
    EXPECT_EQ(bare.toJson(),
              nlohmann::json::parse(R"({"source":"live","macOS":"26.0","mailVersion":"16.0","menus":[]})"));
}

// Null and missing mean the same for optional keys: note is null, language is missing, and both
// read as absent. The unknown key "extra" is ignored, and an empty object is a valid node equal to
// a default one.
TEST(MailMenuTreeJson, ReadsMissingAndNullOptionalKeysAsAbsent) {
    const auto tree = MailMenuTree::fromJsonText(
        R"({"source":"file","note":null,"macOS":"26.1","mailVersion":"16.1","menus":[{"title":"Mail","children":null},{}],"extra":1})");
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->source, "file");
    EXPECT_FALSE(tree->note);
    EXPECT_FALSE(tree->language);
    ASSERT_EQ(tree->menus.size(), 2u);
    EXPECT_EQ(tree->menus[0].title, "Mail");
    EXPECT_FALSE(tree->menus[0].children);
    EXPECT_EQ(tree->menus[1], MailMenuNode{});
}

// Gives that many objects inside each other, the innermost with an empty child list: nested(2) is
// {"children":[{"children":[]}]}.
std::string nested(std::size_t levels) {
    std::string text;
    for (std::size_t level = 0; level < levels; ++level) {
        text += R"({"children":[)";
    }
    for (std::size_t level = 0; level < levels; ++level) {
        text += "]}";
    }
    return text;
}

// The other required keys are valid here, so a refusal can only come from the menus.
std::string treeWithMenus(const std::string& menus) {
    return R"({"source":"live","macOS":"26.0","mailVersion":"16.0","menus":)" + menus + "}";
}

// One wrong value at any depth rejects the document instead of dropping the node. Types aren't
// converted: 1 is no boolean, true is no number and 1.5 is no modifier value. 18446744073709551615
// fits an unsigned 64-bit integer but not a signed one, so it is refused rather than wrapped to
// -1. With 20000 levels the reader must still return normally, without using up the stack.
TEST(MailMenuTreeJson, RejectsDamagedDocumentsWhole) {
    const struct {
        std::string name;
        std::string text;
    } cases[] = {
        {"no mailVersion", R"({"source":"live","macOS":"26.0","menus":[]})"},
        {"no source", R"({"macOS":"26.0","mailVersion":"16.0","menus":[]})"},
        {"no menus", R"({"source":"live","macOS":"26.0","mailVersion":"16.0"})"},
        {"null required key", R"({"source":null,"macOS":"26.0","mailVersion":"16.0","menus":[]})"},
        {"number as text", R"({"source":"live","macOS":26,"mailVersion":"16.0","menus":[]})"},
        {"menus not a list", treeWithMenus("{}")},
        {"node not an object", treeWithMenus(R"([{"identifier":"a"},"b"])")},
        {"enabled as text", treeWithMenus(R"([{"enabled":"yes"}])")},
        {"enabled as number", treeWithMenus(R"([{"enabled":1}])")},
        {"modifiers as real", treeWithMenus(R"([{"modifiers":1.5}])")},
        {"modifiers as boolean", treeWithMenus(R"([{"modifiers":true}])")},
        {"glyph beyond 64 bits", treeWithMenus(R"([{"glyph":18446744073709551615}])")},
        {"deep wrong type", treeWithMenus(R"([{"children":[{"children":[{"title":7}]}]}])")},
        {"children an object", treeWithMenus(R"([{"children":{}}])")},
        {"not an object", "[]"},
        {"not JSON", R"({"source":"live",)"},
        {"ill-formed UTF-8", treeWithMenus("[{\"title\":\"\xFF\"}]")},
        {"nesting beyond the limit", treeWithMenus("[" + nested(MailMenuNode::maxNestingDepth + 1) + "]")},
        {"hostile nesting", treeWithMenus("[" + nested(20000) + "]")},
        {"empty text", ""},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(MailMenuTree::fromJsonText(testCase.text), std::nullopt) << testCase.name;
    }
    // Exactly maxNestingDepth levels are accepted, while the case above with one more is refused;
    // together they fix the limit on both sides.
    EXPECT_TRUE(MailMenuTree::fromJsonText(treeWithMenus("[" + nested(MailMenuNode::maxNestingDepth) + "]")));
    // A single node read on its own keeps the same strictness: a list where text belongs gives
    // nothing.
    EXPECT_EQ(MailMenuNode::fromJson(nlohmann::json::parse(R"({"identifier":["x"]})")), std::nullopt);
}

} // namespace
} // namespace kestrova
