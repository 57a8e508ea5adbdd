/*
 * Checks the keyboard help: how keys are labelled and ranked, how labels join into one text, and
 * which sections and rows appear for a keymap and a layout. HelpSheet::sections takes both; a null
 * layout gives no layout notes, and a call without arguments uses the Gmail keymap. Most sheet
 * tests reduce the entries to the local Line type or look one up by its description. Some address
 * sections by index, so they depend on the order in catalogueTitles.
 */
#include "core/keymap/HelpSheet.hpp"

#include "core/keymap/EffectiveKeymap.hpp"
#include "core/keymap/LayoutFallback.hpp"
#include "support/core/keymap/EffectiveKeymaps.hpp"
#include "support/core/keys/LayoutFixtures.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>
#include <set>
#include <tuple>
#include <utility>

namespace kestrova {
namespace {

TEST(HelpSheetKeyText, LabelsAndRanksKeys) {
    // Lower-case letters rank 0, digits, signs and the empty key 1, and capitals 2, in Cyrillic as
    // in Latin. A letter without case, such as あ, ranks with the lower-case ones and gets no Shift
    // in its label.
    const struct {
        std::string key;
        std::string label;
        int rank;
    } cases[] =
        {
            {"g", "g", 0},       {"j", "j", 0},   {"G", "Shift+G", 2}, {"J", "Shift+J", 2},
            {"?", "?", 1},       {"", "", 1},     {"7", "7", 1},       {"ж", "ж", 0},
            {"Ж", "Shift+Ж", 2}, {"あ", "あ", 0}, {"Ab", "Ab", 0}, // two characters are no capital letter
        };
    for (const auto& testCase : cases) {
        EXPECT_EQ(HelpSheet::keyLabel(testCase.key), testCase.label) << testCase.key;
        EXPECT_EQ(HelpSheet::rank(testCase.key), testCase.rank) << testCase.key;
    }
}

TEST(HelpEntry, JoinsRenderedLabels) {
    // The braced values are the key, the layout's keystroke and the flag for a key the layout
    // cannot type. The flag wins over the keystroke: "#" carries ⌥3 here and still reads "(not on
    // this layout)".
    const HelpEntry entry({KeyLabel::plain("e"), {"]", "⌥6", false}, {"#", "⌥3", true}}, "Archive", true);
    EXPECT_EQ(entry.keys, "e, ]  (⌥6), #  (not on this layout)");
    EXPECT_EQ(entry.description, "Archive");
    EXPECT_TRUE(entry.isChanged);
    EXPECT_EQ(HelpEntry({}, "Nothing", false).keys, "");
}

// The visible part of a HelpEntry plus its changed mark. The labels are left out, so a test that
// depends on them has to compare entry.labels itself.
struct Line {
    std::string keys;
    std::string description;
    bool isChanged = false;
};

std::vector<Line> lines(const HelpSection& section) {
    std::vector<Line> result;
    for (const HelpEntry& entry : section.entries) {
        result.push_back({entry.keys, entry.description, entry.isChanged});
    }
    return result;
}

// EXPECT_EQ on vectors of Line needs this operator, and it must be in the namespace of Line for
// argument-dependent lookup to find it.
bool operator==(const Line& left, const Line& right) {
    return std::tie(left.keys, left.description, left.isChanged) ==
           std::tie(right.keys, right.description, right.isChanged);
}

// GoogleTest finds this by argument-dependent lookup and prints a failed row as readable text
// instead of raw bytes.
void PrintTo(const Line& line, std::ostream* out) {
    *out << line.keys << " | " << line.description << (line.isChanged ? " (changed)" : "");
}

// Returns the first entry with this description, or null if there is none. The pointer refers into
// the given sections, so it is valid only while that vector lives unchanged.
const HelpEntry* findEntry(const std::vector<HelpSection>& sections, std::string_view description) {
    for (const HelpSection& section : sections) {
        for (const HelpEntry& entry : section.entries) {
            if (entry.description == description) {
                return &entry;
            }
        }
    }
    return nullptr;
}

// Sections without entries are included, which lets the test for the none keymap see that they are
// kept.
std::vector<std::string> titles(const std::vector<HelpSection>& sections) {
    std::vector<std::string> result;
    for (const HelpSection& section : sections) {
        result.push_back(section.title);
    }
    return result;
}

// The expected section order, which the tests also use by index: 0 is Navigation, 1 Actions, 5
// Compose and 6 Other. Quick Filing is not listed, because it is added at the end only when a
// filing shortcut owns a key.
const std::vector<std::string> catalogueTitles{"Navigation", "Actions", "Reply", "Go to",
                                               "Selection",  "Compose", "Other"};

TEST(HelpSheet, DefaultSheetShowsGmailKeys) {
    const std::vector<HelpSection> sheet = HelpSheet::sections();
    EXPECT_EQ(titles(sheet), catalogueTitles);
    EXPECT_EQ(lines(sheet[5]), (std::vector<Line>{{"c, d", "New message"},
                                                  {"⌘Return", "Send (in a message window)"},
                                                  {"⌘⇧Return", "Send & Archive (in a reply)"},
                                                  {"⌘;", "Insert a snippet (in a message window)"}}));
    // Copy Message Link has no key and is left out.
    EXPECT_EQ(lines(sheet[6]),
              (std::vector<Line>{{"Shift+N", "Get new mail"}, {"?", "Show or hide this help"}}));
    EXPECT_EQ(sheet, HelpSheet::sections(nullptr, EffectiveKeymap::gmail()));
}

TEST(HelpSheet, NoneKeymapKeepsEverySection) {
    const std::vector<HelpSection> sheet = HelpSheet::sections(nullptr, keymap(BaseKeymap::none));
    EXPECT_EQ(titles(sheet), catalogueTitles);
    // Navigation stays as an empty section. Actions still has a row because ⌘U is a chord and does
    // not come from the base keymap's keys.
    EXPECT_TRUE(sheet[0].entries.empty());
    EXPECT_EQ(lines(sheet[1]), (std::vector<Line>{{"⌘U", "Unsubscribe & Block (and archive their mail)"}}));
    EXPECT_EQ(lines(sheet[6]), (std::vector<Line>{{"?", "Show or hide this help"}}));
}

TEST(HelpSheet, ShowsHowTheLayoutTypesEachKey) {
    const LayoutFallback german(fixtures::germanScan(), EffectiveKeymap::gmail().characters());
    const LayoutFallback russian(fixtures::russianScan(), EffectiveKeymap::gmail().characters());
    const std::vector<HelpSection> germanSheet = HelpSheet::sections(&german, EffectiveKeymap::gmail());
    const std::vector<HelpSection> russianSheet = HelpSheet::sections(&russian, EffectiveKeymap::gmail());

    EXPECT_EQ(findEntry(germanSheet, "Archive")->keys, "e, ]  (AltGr+6)");
    EXPECT_EQ(findEntry(germanSheet, "Archive, then go to the newer message")->keys, "[  (AltGr+5)");
    EXPECT_EQ(findEntry(russianSheet, "Delete")->keys, "#  (not on this layout)");
    // "j" carries no note on the Russian fixture, unlike "#", which that layout cannot type.
    EXPECT_EQ(findEntry(russianSheet, "Next message")->keys, "j");
}

TEST(HelpSheet, TwoKeysAndAChordMakeThreeLabels) {
    // The override adds two keys and leaves the chord alone, so the default ⌘U follows them in the
    // text.
    const EffectiveKeymap unsubscribeKeys = keymap(
        BaseKeymap::gmail,
        {{{Command::unsubscribeAndBlock, {KeyBinding::key("y"), KeyBinding::sequence("g", "y")}}}, {}});
    const std::vector<HelpSection> sheet = HelpSheet::sections(nullptr, unsubscribeKeys);
    const HelpEntry* entry = findEntry(sheet, "Unsubscribe & Block (and archive their mail)");
    // The test must stop here if the row is missing, because the lines below dereference the
    // pointer.
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->keys, "y, g y, ⌘U");
    EXPECT_EQ(entry->labels.size(), 3u);
    EXPECT_TRUE(entry->isChanged);
}

TEST(HelpSheet, MarksCommandsWhoseKeysOrChordTheUserChanged) {
    const KeyChord commandShiftS({Modifiers::command, Modifiers::shift}, "s");
    const KeyOverrides archiveOnY{{{Command::archive, {KeyBinding::key("y")}}}, {}};
    const KeyOverrides sendAndArchiveChord{{}, {{ChordAction::sendAndArchive, commandShiftS}}};
    const KeyOverrides paletteChord{{}, {{ChordAction::commandPalette, KeyChord(Modifiers::command, "p")}}};
    // Each row gives the descriptions that should carry the changed mark. Switching the send key
    // swaps the two send chords but marks neither, because the option is not an override. A
    // changed palette chord marks no row.
    const struct {
        KeyOverrides overrides;
        SendKey sendKey;
        std::set<std::string> changed;
    } cases[] = {
        {{}, SendKey::send, {}},
        {archiveOnY, SendKey::send, {"Archive"}},
        {{}, SendKey::sendAndArchive, {}},
        {sendAndArchiveChord, SendKey::send, {"Send & Archive (in a reply)"}},
        // ⌘Return now archives; the stored chord belongs to plain Send.
        {sendAndArchiveChord, SendKey::sendAndArchive, {"Send (in a message window)"}},
        {paletteChord, SendKey::send, {}},
    };
    for (const auto& testCase : cases) {
        std::set<std::string> changed;
        for (const HelpSection& section :
             HelpSheet::sections(nullptr, keymap(BaseKeymap::gmail, testCase.overrides, testCase.sendKey))) {
            for (const HelpEntry& entry : section.entries) {
                if (entry.isChanged) {
                    changed.insert(entry.description);
                }
            }
        }
        EXPECT_EQ(changed, testCase.changed) << rawValue(testCase.sendKey);
    }
}

// The fields are filled by position, so the order must follow the declaration of QuickFile.
// Marking as read is off, and the flag and the stamp are left empty.
QuickFile quickFile(std::string id, double created, std::vector<std::string> mailbox, KeyBinding key,
                    QuickFileMode mode = QuickFileMode::move) {
    return QuickFile{std::move(id), std::move(mailbox), mode,    false,
                     std::nullopt,  std::move(key),     created, {}};
}

TEST(HelpSheet, ListsFilingShortcutsThatOwnTheirKeys) {
    // Filing shortcuts sort by creation: Receipts, Travel, Bills; Receipts keeps the key 1.
    const EffectiveKeymap withQuickFiles =
        keymap(BaseKeymap::gmail, {}, SendKey::send,
               {quickFile("bills", 3, {"Bills"}, KeyBinding::sequence("g", "[")),
                quickFile("travel", 2, {"Travel"}, KeyBinding::key("1")),
                quickFile("receipts", 1, {"Receipts"}, KeyBinding::key("1"), QuickFileMode::copy)});
    // The characters come from the keymap that includes the filing shortcuts, so the layout covers
    // their keys too.
    const LayoutFallback german(fixtures::germanScan(), withQuickFiles.characters());

    const std::vector<HelpSection> sheet = HelpSheet::sections(&german, withQuickFiles);
    // Seven catalogue sections plus the filing one. Travel lost "1" to the older Receipts and
    // therefore has no row. For a sequence the layout note repeats the prefix, as in "g AltGr+5".
    ASSERT_EQ(sheet.size(), 8u);
    EXPECT_EQ(sheet.back().title, "Quick Filing");
    EXPECT_EQ(lines(sheet.back()),
              (std::vector<Line>{{"1", "Copy to Receipts"}, {"g [  (g AltGr+5)", "Move to Bills"}}));

    const std::vector<HelpSection> sheetWithoutLayout = HelpSheet::sections(nullptr, withQuickFiles);
    EXPECT_EQ(sheetWithoutLayout.back().entries[1].labels, (std::vector<KeyLabel>{KeyLabel::plain("g [")}));
}

TEST(HelpSheet, NoQuickFilingSectionWithoutAnOwnedKey) {
    // "g" alone is a prefix key: the filing shortcut's key is refused.
    const EffectiveKeymap refused = keymap(BaseKeymap::gmail, {}, SendKey::send,
                                           {quickFile("refused", 1, {"Receipts"}, KeyBinding::key("g"))});
    // With no owned key the extra section is left out altogether, unlike the catalogue sections,
    // which stay even when empty.
    EXPECT_EQ(titles(HelpSheet::sections(nullptr, refused)), catalogueTitles);
}

} // namespace
} // namespace kestrova
