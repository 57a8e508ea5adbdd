/*
 * Covers the data behind the keymap pane: sections of Command rows, rows of ⌘ shortcuts, and the
 * summary and description texts. Keymaps are put together from a base keymap, overrides, a send
 * key and quick files, then handed to KeymapPane along with an optional layout; a null layout
 * means no layout notes. rowOf() and chipTexts() reduce the nested sections to the one row or the
 * key labels a check needs.
 */
#include "core/panes/KeymapPane.hpp"

#include "core/keymap/BaseKeymaps.hpp"
#include "core/keymap/EffectiveKeymap.hpp"
#include "core/keymap/LayoutFallback.hpp"
#include "support/core/keymap/EffectiveKeymaps.hpp"
#include "support/core/keys/KeyBindingFixtures.hpp"
#include "support/core/keys/LayoutFixtures.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using KeymapPane::Chip;
using KeymapPane::ChordRow;
using KeymapPane::Row;
using KeymapPane::Section;

// Returns a copy, because callers pass temporary sections that are gone by the end of the
// statement, and a reference into them would dangle. A command without a row throws, which fails
// the running test instead of comparing against an empty row.
Row rowOf(const std::vector<Section>& sections, Command command) {
    for (const Section& section : sections) {
        for (const Row& row : section.rows) {
            if (row.command == command) {
                return row;
            }
        }
    }
    throw std::out_of_range("no row");
}

std::vector<std::string> chipTexts(const Row& row) {
    std::vector<std::string> texts;
    for (const Chip& chip : row.chips) {
        texts.push_back(chip.text);
    }
    return texts;
}

// Send has no row among the sections; chordRows() lists it instead.
TEST(KeymapPaneSections, ListEveryCatalogueSectionWithoutSend) {
    for (const BaseKeymap base : allCases<BaseKeymap>()) {
        const std::vector<Section> sections = KeymapPane::sections(keymap(base), nullptr);
        std::vector<std::string> titles;
        for (const Section& section : sections) {
            titles.push_back(section.title);
        }
        EXPECT_EQ(titles, (std::vector<std::string>{"Navigation", "Actions", "Reply", "Go to", "Selection",
                                                    "Compose", "Other"}));
        // Compose is sixth in the titles just compared, hence index 5. Its size is asserted, since
        // the row accesses below would run past the end of a shorter list.
        const Section& compose = sections[5];
        ASSERT_EQ(compose.rows.size(), 3U);
        EXPECT_EQ(compose.rows[0].command, Command::compose);
        EXPECT_EQ(compose.rows[1].command, Command::sendAndArchive);
        EXPECT_EQ(compose.rows[2].command, Command::insertSnippet);
        EXPECT_EQ(compose.rows[1].title, "Send & Archive (in a reply)");
    }
}

TEST(KeymapPaneSections, ShowTheKeysInForceOfEachBaseKeymap) {
    // A row shows all its keys in order, so Reply on Gmail has r and then Shift+R. The None keymap
    // leaves Archive without chips but keeps ? for help.
    const struct {
        BaseKeymap base;
        Command command;
        std::vector<std::string> chips;
    } cases[] = {
        {BaseKeymap::gmail, Command::archive, {"e", "]"}},
        {BaseKeymap::gmail, Command::reply, {"r", "Shift+R"}},
        {BaseKeymap::gmail, Command::goToArchive, {"g a"}},
        {BaseKeymap::gmail, Command::openMessage, {"o"}},
        {BaseKeymap::superhuman, Command::openMessage, {"o", "Return"}},
        {BaseKeymap::superhuman, Command::deselectAll, {"* n", "Esc"}},
        {BaseKeymap::superhuman, Command::goToArchive, {"g a", "g e"}},
        {BaseKeymap::none, Command::archive, {}},
        {BaseKeymap::none, Command::showHelp, {"?"}},
    };
    for (const auto& testCase : cases) {
        const Row row = rowOf(KeymapPane::sections(keymap(testCase.base), nullptr), testCase.command);
        EXPECT_EQ(chipTexts(row), testCase.chips) << rawValue(testCase.command);
        // Keys that come from the base keymap do not count as changes, and with no quick files
        // there is nothing to take a key away.
        EXPECT_FALSE(row.isChanged);
        EXPECT_TRUE(row.takenNotes.empty());
    }
}

TEST(KeymapPaneSections, NoteKeysTheLayoutTypesDifferently) {
    // The two scans differ in layoutName alone, so the difference between their notes can come
    // from nothing else.
    LayoutScan unnamedScan = fixtures::germanScan();
    unnamedScan.layoutName = "";
    const EffectiveKeymap gmail = keymap(BaseKeymap::gmail);
    const LayoutFallback german(fixtures::germanScan(), gmail.characters());
    const LayoutFallback unnamed(unnamedScan, gmail.characters());

    // A key gets a note when the layout types it another way: ] needs AltGr+6 on the German scan,
    // while e stays without a note.
    EXPECT_EQ(rowOf(KeymapPane::sections(gmail, &german), Command::archive).chips,
              (std::vector<Chip>{{binding("e"), "e", std::nullopt},
                                 {binding("]"), "]", "On German you’ll press AltGr+6"}}));
    EXPECT_EQ(rowOf(KeymapPane::sections(gmail, &unnamed), Command::archive).chips[1].note,
              "On this layout you’ll press AltGr+6");
    EXPECT_EQ(rowOf(KeymapPane::sections(gmail, nullptr), Command::archive).chips[1].note, std::nullopt);
}

TEST(KeymapPaneSections, MarkChangedRowsAndKeysTakenByFilingShortcuts) {
    KeyOverrides overrides;
    // An empty list is an override too: it removes the base keys, so Delete ends up without chips
    // yet marked as changed.
    overrides.bindings[Command::trash] = {};
    overrides.bindings[Command::junk] = bindingList({"J"});
    const QuickFile receipts{.id = "q1",
                             .mailbox = {"Work", "Receipts"},
                             .mode = QuickFileMode::copy,
                             .marksRead = true,
                             .flag = FlagColor::orange,
                             .key = binding("e"),
                             .created = 1,
                             .stamp = SyncStamp{1, "mac"}};
    const auto sections =
        KeymapPane::sections(keymap(BaseKeymap::gmail, overrides, SendKey::send, {receipts}), nullptr);

    EXPECT_EQ(rowOf(sections, Command::trash), (Row{Command::trash, "Delete", {}, true, {}}));
    EXPECT_TRUE(rowOf(sections, Command::junk).isChanged);
    EXPECT_EQ(chipTexts(rowOf(sections, Command::junk)), std::vector<std::string>{"Shift+J"});
    // Losing e to the quick file is not a change to Archive itself: isChanged stays false, the
    // chips shrink from e and ] to ], and the note says what holds e. That note takes the last
    // part of the mailbox path, then copy, read and orange from the mode, marksRead and flag.
    const Row archive = rowOf(sections, Command::archive);
    EXPECT_FALSE(archive.isChanged);
    EXPECT_EQ(chipTexts(archive), std::vector<std::string>{"]"});
    EXPECT_EQ(archive.takenNotes,
              std::vector<std::string>{"e is used by Quick Filing: Receipts · copy · read · orange"});
}

TEST(KeymapPaneChords, ListTheFiveShortcutsUnderEitherSendKey) {
    const std::string sendAndArchiveDetail =
        "In a reply: sends it and archives the message it answers. In a new message, just sends.";
    // After the detail text a row holds the current chord, whether it is fixed, whether it was
    // changed, and the default chord.
    const std::vector<ChordRow> tail{
        {ChordAction::commandPalette, "Command Palette", "In a viewer window: run any Command by name.", "⌘K",
         false, false, "⌘K"},
        {ChordAction::snippetPicker, "Snippet Picker", "In a message window: insert one of your snippets.",
         "⌘;", false, false, "⌘;"},
        {ChordAction::unsubscribeAndBlock, "Unsubscribe & Block",
         "In a viewer window: unsubscribe from the selected messages’ senders, block them and archive their "
         "mail.",
         "⌘U", false, false, "⌘U"},
    };
    std::vector<ChordRow> sendFixed{
        {ChordAction::send, "Send", "In a message window.", "⌘Return", true, false, "⌘Return"},
        {ChordAction::sendAndArchive, "Send & Archive", sendAndArchiveDetail, "⌘⇧Return", false, false,
         "⌘⇧Return"},
    };
    sendFixed.insert(sendFixed.end(), tail.begin(), tail.end());
    EXPECT_EQ(KeymapPane::chordRows(keymap(BaseKeymap::gmail), nullptr), sendFixed);

    // With SendKey::sendAndArchive the two send rows trade chords: Send & Archive holds the fixed
    // ⌘Return and Send gets the other one. The override is filed under
    // ChordAction::sendAndArchive, yet it shows on the Send row, so that entry stands for the send
    // chord that can be changed, whichever of the two actions it runs.
    KeyOverrides overrides;
    overrides.chords.emplace(ChordAction::sendAndArchive,
                             KeyChord(Modifiers{Modifiers::command, Modifiers::option}, "\r"));
    overrides.chords.emplace(ChordAction::commandPalette,
                             KeyChord(Modifiers{Modifiers::command, Modifiers::control}, "p"));
    const auto rows =
        KeymapPane::chordRows(keymap(BaseKeymap::superhuman, overrides, SendKey::sendAndArchive), nullptr);
    EXPECT_EQ(rows[0], (ChordRow{ChordAction::send, "Send", "In a message window. Sends without archiving.",
                                 "⌥⌘Return", false, true, "⌘⇧Return"}));
    EXPECT_EQ(rows[1], (ChordRow{ChordAction::sendAndArchive, "Send & Archive", sendAndArchiveDetail,
                                 "⌘Return", true, false, "⌘Return"}));
    // Modifiers are shown in a set order, control before command, though the chord was built with
    // command first.
    EXPECT_EQ(rows[2].chord, "⌃⌘P");
    EXPECT_TRUE(rows[2].isChanged);
    EXPECT_EQ(rows[2].defaultChord, "⌘K");
}

TEST(KeymapPaneTexts, CountChangesAndDescribeEachKeymap) {
    // An overridden command and an overridden chord count once each: the emptied Delete keys are 1
    // change, and the snippet chord makes it 2.
    KeyOverrides one;
    one.bindings[Command::trash] = {};
    KeyOverrides two = one;
    two.chords.emplace(ChordAction::snippetPicker, KeyChord(Modifiers::command, "j"));
    KeyOverrides chordOnly;
    chordOnly.chords.emplace(ChordAction::snippetPicker, KeyChord(Modifiers::command, "j"));
    EXPECT_EQ(KeymapPane::summaryLine(keymap(BaseKeymap::gmail)), "Gmail · no changes");
    EXPECT_EQ(KeymapPane::summaryLine(keymap(BaseKeymap::gmail, one)), "Gmail · 1 change");
    EXPECT_EQ(KeymapPane::summaryLine(keymap(BaseKeymap::none, chordOnly)), "None · 1 change");
    EXPECT_EQ(KeymapPane::summaryLine(keymap(BaseKeymap::superhuman, two)), "Superhuman · 2 changes");

    EXPECT_EQ(
        KeymapPane::resetAllMessage(keymap(BaseKeymap::superhuman)),
        "Every Command and ⌘ shortcut goes back to the Superhuman Keymap. Your changes to the other Keymaps "
        "are kept.");
    EXPECT_EQ(KeymapPane::description(BaseKeymap::gmail),
              "Gmail’s keys. Return and Escape pass through to Mail.");
    EXPECT_EQ(KeymapPane::description(BaseKeymap::superhuman),
              "Superhuman’s keys, such as h to snooze. Return and Escape are Commands too.");
    EXPECT_EQ(
        KeymapPane::description(BaseKeymap::none),
        "No single-key Commands, so every key reaches Mail. ? shows Mail’s own shortcuts, and the Command "
        "Palette runs any Command. You can still add keys below.");
}

} // namespace
} // namespace kestrova
