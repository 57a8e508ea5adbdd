/*
 * Pins the legend that lists the second keys available after a prefix such as "g" or "*".
 * PrefixLegend::items picks the matching sequences from an EffectiveKeymap, then pairs a key label
 * with a title and a command. Catalogue commands come first and the user's filing shortcuts last.
 * A layout passed by pointer supplies the labels, and a null pointer gives plain ones.
 */
#include "core/feedback/PrefixLegend.hpp"

#include "core/keymap/EffectiveKeymap.hpp"
#include "core/keymap/LayoutFallback.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kestrova {
namespace {

// A label without a note that counts as reachable, which is what the legend gives when no layout
// is passed.
KeyLabel keys(std::string text) {
    return KeyLabel{std::move(text), std::nullopt, false};
}

// The one time value is used both as the creation time and in the sync stamp. The keymap test
// relies on it to make creation order differ from key order.
QuickFile filing(std::string id, std::vector<std::string> mailbox, KeyBinding key, double created) {
    return QuickFile{
        std::move(id), std::move(mailbox),       QuickFileMode::move, false, std::nullopt, std::move(key),
        created,       SyncStamp{created, "mac"}};
}

TEST(PrefixLegendTest, GoToKeysFollowTheCatalogueWithLegendTitles) {
    // The expected order i, s, t, d, b, a, r, l is that of the catalogue and not alphabetical.
    const auto items = PrefixLegend::items("g", EffectiveKeymap::gmail(), nullptr);
    const std::vector<PrefixLegendItem> expected{
        {keys("i"), "All Inboxes", Command::goToInbox},      {keys("s"), "Flagged", Command::goToFlagged},
        {keys("t"), "All Sent", Command::goToSent},          {keys("d"), "All Drafts", Command::goToDrafts},
        {keys("b"), "Remind Me", Command::goToRemindMe},     {keys("a"), "Archive", Command::goToArchive},
        {keys("r"), "Reply Later", Command::goToReplyLater}, {keys("l"), "Mailbox…", Command::goToMailbox},
    };
    EXPECT_EQ(items, expected);
    EXPECT_EQ(PrefixLegend::items("*", EffectiveKeymap::gmail(), nullptr),
              (std::vector<PrefixLegendItem>{{keys("a"), "Select all", Command::selectAll},
                                             {keys("n"), "Select none", Command::deselectAll}}));
}

TEST(PrefixLegendTest, FilingShortcutsComeLastTitledByMailboxAndOrderedByKey) {
    KeyOverrides overrides;
    // The override replaces the default "g i" instead of adding to it: eight catalogue items plus
    // two filings make the 10 expected below. The capital second key is labelled Shift+I.
    overrides.bindings[Command::goToInbox] = {KeyBinding::sequence("g", "I")};
    // Shortcut "b" is the older one, but its key "1" sorts after "0", so it comes last. Shortcut
    // "c" uses the single key "9", has no prefix, and must not appear under "g".
    const EffectiveKeymap keymap{BaseKeymap::gmail,
                                 overrides,
                                 ReplyKey::reply,
                                 SendKey::send,
                                 {
                                     filing("b", {"Receipts"}, KeyBinding::sequence("g", "1"), 1),
                                     filing("a", {"Projects", "Projects"}, KeyBinding::sequence("g", "0"), 2),
                                     filing("c", {"Travel"}, KeyBinding::key("9"), 3),
                                 }};
    const auto items = PrefixLegend::items("g", keymap, nullptr);
    ASSERT_EQ(items.size(), 10U);
    EXPECT_EQ(items.front(), (PrefixLegendItem{keys("Shift+I"), "All Inboxes", Command::goToInbox}));
    EXPECT_EQ(items[8], (PrefixLegendItem{keys("0"), "Projects", Command::quickFile}));
    EXPECT_EQ(items[9], (PrefixLegendItem{keys("1"), "Receipts", Command::quickFile}));
}

// Two ways to an empty legend: a keymap without bindings, and a prefix that begins no sequence.
// Both give an empty list rather than an error.
TEST(PrefixLegendTest, APrefixWithoutSecondKeysGivesNoItems) {
    const EffectiveKeymap none{BaseKeymap::none, KeyOverrides::none(), ReplyKey::reply, SendKey::send, {}};
    EXPECT_TRUE(PrefixLegend::items("g", none, nullptr).empty());
    EXPECT_TRUE(PrefixLegend::secondKeys("g", none).empty());
    EXPECT_TRUE(PrefixLegend::items("x", EffectiveKeymap::gmail(), nullptr).empty());
}

TEST(PrefixLegendTest, LabelsComeFromTheLayoutWhenThereIsOne) {
    EXPECT_EQ(PrefixLegend::lead("g", nullptr), keys("g"));
    // A capital letter is spelled out with Shift, while "*" stays as it is.
    EXPECT_EQ(PrefixLegend::lead("G", nullptr), keys("Shift+G"));
    EXPECT_EQ(PrefixLegend::lead("*", nullptr), keys("*"));

    // Without layout data no key can be typed.
    const LayoutFallback& noLayout = LayoutFallback::none();
    // A layout object that knows no keys differs from a null pointer: labels are then taken from
    // it, here marked unreachable. The items are still listed, so the legend doesn't shrink
    // because a key can't be typed.
    EXPECT_EQ(PrefixLegend::lead("g", &noLayout), noLayout.label({"g"}));
    const auto items = PrefixLegend::items("*", EffectiveKeymap::gmail(), &noLayout);
    ASSERT_EQ(items.size(), 2U);
    EXPECT_EQ(items.front().label, noLayout.label({"a"}));
    EXPECT_TRUE(items.front().label.unreachable);
}

TEST(PrefixLegendTest, SpokenTextReadsEachKeyWithItsNoteAndTitle) {
    const std::vector<PrefixLegendItem> items{
        {keys("a"), "Select all", Command::selectAll},
        {KeyLabel{"n", "⌥N", false}, "Select none", Command::deselectAll},
        {KeyLabel{"Shift+X", std::nullopt, true}, "Receipts", Command::quickFile},
    };
    // The prefix is followed by "then", and semicolons separate the items. A note stands in
    // parentheses after its key, and an unreachable key gets "(not on this layout)" in the same
    // place, before the title.
    EXPECT_EQ(PrefixLegend::spokenText("*", items),
              "* then a, Select all; n  (⌥N), Select none; Shift+X  (not on this layout), Receipts");
}

// Going to the inbox has a title that the legend shows as "All Inboxes". Commands that don't
// appear in a legend still get a title, such as "Delete" for trash.
TEST(PrefixLegendTest, TitlesFallBackToTheCatalogue) {
    EXPECT_EQ(PrefixLegend::title(Command::goToInbox), "All Inboxes");
    EXPECT_EQ(PrefixLegend::title(Command::quickFile), "Quick Filing");
    EXPECT_EQ(PrefixLegend::title(Command::archive), "Archive");
    EXPECT_EQ(PrefixLegend::title(Command::trash), "Delete");
}

} // namespace
} // namespace kestrova
