/*
 * Checks how the shortcuts in Mail's menus become the sections of a help sheet. The tests climb
 * from small to large: the lookup tables, the text for one key, the label with its modifiers, the
 * choice of submenus, then collected entries, sections and the whole sheet. The section tests
 * build MailMenuNode trees by hand and compare finished labels such as "⌥⌘1", so a change in key
 * or label shows up there as well. Nothing is shared between tests.
 */
#include "core/keymap/MailShortcuts.hpp"

#include "core/keymap/EffectiveKeymap.hpp"
#include "core/mail/MailMenuIdentifier.hpp"

#include <gtest/gtest.h>
#include <utility>

namespace kestrova {
namespace {

TEST(MailShortcutsTables, HoldEveryKeyText) {
    // The three sizes catch an entry that is added or lost, but not one with a wrong text. Adding
    // a key to a table means changing its count here.
    EXPECT_EQ(MailShortcuts::specialCharacters().size(), 22u);
    EXPECT_EQ(MailShortcuts::glyphs().size(), 40u);
    EXPECT_EQ(MailShortcuts::virtualKeys().size(), 27u);
    const struct {
        std::int64_t glyph;
        std::string text;
    } functionKeys[] = {{111, "F1"}, {122, "F12"}, {135, "F13"}, {137, "F15"}, {143, "F16"}, {146, "F19"}};
    // Glyph numbers for function keys come in separate runs, so the samples take ends of runs: 111
    // is F1 and 122 is F12, but F13 is 135. The absent 110 and 123 below lie just outside the
    // first run.
    for (const auto& functionKey : functionKeys) {
        EXPECT_EQ(MailShortcuts::glyphs().at(functionKey.glyph), functionKey.text);
    }
    EXPECT_FALSE(MailShortcuts::glyphs().contains(123));
    EXPECT_FALSE(MailShortcuts::glyphs().contains(110));
}

// A key is named only when the text is exactly one Unicode scalar that can be shown. The function
// keys follow each other from U+F704 for F1, so F35 is 34 places on, at U+F726. Two scalars, empty
// text, the lone byte FF (not valid UTF-8), a control character without a symbol and a private-use
// scalar outside the known keys give nullopt.
TEST(MailShortcutsKey, NamesOneScalar) {
    const struct {
        std::string character;
        std::optional<std::string> key;
    } cases[] = {
        {"n", "N"},
        {"\r", "↩"},
        {"\x7F", "⌫"},
        {" ", "Space"},
        {"\xEF\x9C\x80", "↑"},          // U+F700
        {"\xEF\x9C\x84", "F1"},         // U+F704
        {"\xEF\x9C\xA6", "F35"},        // U+F726
        {"\xEE\x80\x80", std::nullopt}, // U+E000, private use
        {"\x01", std::nullopt},
        {"é", "É"},
        {"e\xCC\x81", std::nullopt}, // e and a combining accent: two scalars
        {"ab", std::nullopt},
        {"", std::nullopt},
        {"\xFF", std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(MailShortcuts::key(testCase.character), testCase.key) << testCase.character;
    }
}

TEST(MailShortcutsLabel, WritesModifiersInMenuOrder) {
    const std::optional<std::string> none;
    const struct {
        std::optional<std::string> character;
        // A bit mask in which Command is implied: 1 adds Shift, 2 Option, 4 Control and 16 the
        // globe, while 8 takes Command away. So 12 is 8 + 4 and gives "⌃N", and 31 sets all five
        // bits and gives the globe, Control, Option and Shift without Command. Values outside 0 to
        // 31, here 32 and -1, give no label at all, not a label with the unknown bit ignored.
        std::int64_t modifiers;
        // A glyph can stand in for a character that is missing or can't be named: 23 gives "⌫" and
        // 11 gives "↩". The unknown glyph 999 does no harm when the character "n" is usable.
        std::optional<std::int64_t> glyph;
        // The virtual key helps when a character is present but can't be named, as with U+E000 and
        // key 36, which give "⌘↩". With an empty character the same 36 yields no label, and
        // neither does a missing character with glyph 999.
        std::optional<std::int64_t> virtualKey;
        std::optional<std::string> label;
    } cases[] = {
        {"n", 0, {}, {}, "⌘N"},
        {"n", 1, {}, {}, "⇧⌘N"},
        {"\r", 2, {}, {}, "⌥⌘↩"},
        {"f", 4, {}, {}, "⌃⌘F"},
        {"n", 12, {}, {}, "⌃N"},
        {none, 8, 23, {}, "⌫"},
        {"n", 16, {}, {}, "🌐︎⌘N"},
        {"n", 31, {}, {}, "🌐︎⌃⌥⇧N"},
        {"n", 32, {}, {}, none},
        {"n", -1, {}, {}, none},
        {"e\xCC\x81", 0, 11, {}, "⌘↩"},
        {"e\xCC\x81", 0, {}, 122, "⌘F1"},
        {"e\xCC\x81", 0, {}, 7, none},
        {"\xEE\x80\x80", 0, {}, 36, "⌘↩"},
        {"n", 0, 999, {}, "⌘N"},
        {none, 0, 999, 36, none},
        {"", 0, {}, 36, none},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(
            MailShortcuts::label(testCase.character, testCase.modifiers, testCase.glyph, testCase.virtualKey),
            testCase.label)
            << testCase.character.value_or("(none)") << " " << testCase.modifiers;
    }
    // The overload for a node takes its inputs from the node's fields. Only the key is set here,
    // so "⌘W" also shows that a node's default modifiers mean plain Command.
    MailMenuNode node;
    node.keyEquivalent = "w";
    EXPECT_EQ(MailShortcuts::label(node), "⌘W");
}

// The rule turns round with depth. At depth 0 a menu needs a known identifier, so a missing or
// foreign one is not read. Deeper down, missing and foreign identifiers are read, and only
// particular ones, such as services and moveTo, are left out.
TEST(MailShortcutsReadsSubmenu, SkipsServicesAndMailboxes) {
    using namespace MailMenuIdentifier;
    const struct {
        std::optional<std::string_view> identifier;
        int depth;
        bool reads;
    } cases[] = {
        {std::nullopt, 0, false},
        {fileMenu, 0, true},
        {"com.example.menu", 0, false},
        {std::nullopt, 2, true},
        {services, 1, false},
        {moveTo, 1, false},
        {copyTo, 2, false},
        {goToFavoriteMailbox, 1, false},
        {moveToFavoriteMailbox, 1, false},
        {flagMenu, 1, true},
        {"com.example.menu", 1, true},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(MailShortcuts::readsSubmenu(testCase.identifier, testCase.depth), testCase.reads)
            << testCase.identifier.value_or("(none)") << " " << testCase.depth;
    }
}

// Builds a leaf. Passing nullopt as the key makes an item without a shortcut, which the section
// test expects to be dropped.
MailMenuNode shortcutItem(std::optional<std::string> title, std::optional<std::string> key,
                          std::int64_t modifiers = 0) {
    MailMenuNode node;
    node.title = std::move(title);
    node.keyEquivalent = std::move(key);
    node.modifiers = modifiers;
    return node;
}

MailMenuNode menu(std::optional<std::string_view> identifier, std::optional<std::string> title,
                  std::vector<MailMenuNode> children) {
    MailMenuNode node;
    // A string_view does not turn into a std::string implicitly, so the copy is spelled out. With
    // nullopt the node keeps its default identifier.
    if (identifier) {
        node.identifier = std::string(*identifier);
    }
    node.title = std::move(title);
    node.children = std::move(children);
    return node;
}

// Reduces a section to pairs of keys and description, in order, so that a test can compare it in
// one step. On the way it checks that each entry is unchanged and carries a single plain label
// equal to its keys. These are EXPECT checks, so the pairs are returned even when one fails.
std::vector<std::pair<std::string, std::string>> entries(const HelpSection& section) {
    std::vector<std::pair<std::string, std::string>> result;
    for (const HelpEntry& entry : section.entries) {
        result.emplace_back(entry.keys, entry.description);
        EXPECT_FALSE(entry.isChanged);
        EXPECT_EQ(entry.labels, std::vector{KeyLabel::plain(entry.keys)});
    }
    return result;
}

TEST(MailShortcutsSections, OneSectionPerMenuWithShortcuts) {
    using namespace MailMenuIdentifier;
    // Seven menus go in and four sections come out. Apple has no identifier, Window has no item
    // with a shortcut, and Help has an empty title. Inside the menus, the tree also holds a
    // repeated item, an item without a key, a Services menu and a Move to menu, none of which may
    // add a line.
    const std::vector<MailMenuNode> menuBar{
        menu(std::nullopt, "Apple", {shortcutItem("About This Mac", "a")}),
        menu("Mail.menuBar.mailMenu", "Mail",
             {shortcutItem("Settings…", ","),
              menu(services, "Services", {shortcutItem("Make Sticky", "y", 1)})}),
        menu(fileMenu, "File",
             {shortcutItem("New Message", "n"), shortcutItem("New Message", "n"),
              shortcutItem("Close", std::nullopt)}),
        menu(messageMenu, "Message",
             {menu(flagMenu, "Flag", {shortcutItem(" Red\t", "1", 2), shortcutItem("", "2", 2)}),
              menu(moveTo, "Move to", {shortcutItem("Inbox", "i", 3)}),
              menu(std::nullopt, "", {shortcutItem("Send Again", "d", 1)}), shortcutItem("Reply", "r")}),
        menu("Mail.menuBar.windowMenu", "Window", {shortcutItem("Zoom", std::nullopt)}),
        menu("Mail.menuBar.helpMenu", "", {shortcutItem("Mail Help", "?")}),
        menu(viewMenu, " View ", {shortcutItem("Show Favorites Bar", "f", 5)}),
    };
    const std::vector<HelpSection> sections = MailShortcuts::sections(menuBar);
    // This must be an ASSERT, because the lines below index the vector and would read past its end
    // if a section were missing.
    ASSERT_EQ(sections.size(), 4u);
    EXPECT_EQ(sections[0].title, "Mail");
    EXPECT_EQ(entries(sections[0]), (std::vector<std::pair<std::string, std::string>>{{"⌘,", "Settings…"}}));
    EXPECT_EQ(sections[1].title, "File");
    EXPECT_EQ(entries(sections[1]),
              (std::vector<std::pair<std::string, std::string>>{{"⌘N", "New Message"}}));
    // The Message menu covers nesting. " Red\t" is trimmed and gets its submenu's title in front,
    // giving "Flag › Red", while the item with an empty title is dropped. The submenu with an
    // empty title still passes on "Send Again", but adds nothing to the path. Entries keep the
    // order of the menu.
    EXPECT_EQ(sections[2].title, "Message");
    EXPECT_EQ(entries(sections[2]), (std::vector<std::pair<std::string, std::string>>{
                                        {"⌥⌘1", "Flag › Red"}, {"⇧⌘D", "Send Again"}, {"⌘R", "Reply"}}));
    // A section title keeps its outer spaces, unlike the titles of items.
    EXPECT_EQ(sections[3].title, " View ");
    // Modifiers 5 is 4 + 1, Control and Shift, with Command implied.
    EXPECT_EQ(entries(sections[3]),
              (std::vector<std::pair<std::string, std::string>>{{"⌃⇧⌘F", "Show Favorites Bar"}}));
}

TEST(MailShortcutsSections, TitlesLoseSpacesButNotLineBreaks) {
    std::vector<HelpEntry> collected;
    // The second argument is the path so far, which is put before each title with " › ". Trimming
    // takes Unicode spaces such as U+00A0 and U+2009 off the ends, but the line break inside
    // "Two\nLines" stays.
    MailShortcuts::collect({shortcutItem("\u00A0Next\u2009", "n"), shortcutItem("Two\nLines ", "t")}, {"Go"},
                           collected);
    ASSERT_EQ(collected.size(), 2u);
    EXPECT_EQ(collected[0].description, "Go › Next");
    EXPECT_EQ(collected[1].description, "Go › Two\nLines");
}

TEST(MailShortcutsSheet, EndsWithKestrovasOwnKeys) {
    // An empty base keymap without overrides or filing shortcuts. The section is still there with
    // six lines, so these keys do not depend on the base keymap.
    const EffectiveKeymap none(BaseKeymap::none, {}, ReplyKey::reply, SendKey::send, {});
    const std::vector<HelpSection> onlyKestrova = MailShortcuts::sheet({}, none, nullptr);
    ASSERT_EQ(onlyKestrova.size(), 1u);
    EXPECT_EQ(onlyKestrova[0].title, "Kestrova");
    std::vector<std::pair<std::string, std::string>> keys;
    for (const HelpEntry& entry : onlyKestrova[0].entries) {
        keys.emplace_back(entry.keys, entry.description);
    }
    EXPECT_EQ(keys, (std::vector<std::pair<std::string, std::string>>{
                        {"⌘K", "Command Palette"},
                        {"⌘U", "Unsubscribe & Block (and archive their mail)"},
                        {"⌘Return", "Send (in a message window)"},
                        {"⌘⇧Return", "Send & Archive (in a reply)"},
                        {"⌘;", "Insert a snippet (in a message window)"},
                        {"?", "Show or hide this help"},
                    }));
    EXPECT_FALSE(onlyKestrova[0].entries[0].isChanged);

    const HelpSection mail{"File", {HelpEntry({KeyLabel::plain("⌘N")}, "New Message", false)}};
    // Moves the command palette to another chord. The modifiers are given as Command, Option but
    // the label reads "⌥⌘P", since labels have their own fixed order, and the entry is now marked
    // as changed.
    const EffectiveKeymap ownPalette(
        BaseKeymap::none,
        {{}, {{ChordAction::commandPalette, KeyChord({Modifiers::command, Modifiers::option}, "p")}}},
        ReplyKey::reply, SendKey::send, {});
    const std::vector<HelpSection> sheet = MailShortcuts::sheet({mail}, ownPalette, nullptr);
    ASSERT_EQ(sheet.size(), 2u);
    // Mail's sections come first and pass through untouched; the Kestrova section is added after
    // them.
    EXPECT_EQ(sheet[0], mail);
    EXPECT_EQ(sheet[1].entries[0], HelpEntry({KeyLabel::plain("⌥⌘P")}, "Command Palette", true));
}

} // namespace
} // namespace kestrova
