/*
 * Checks the sparse set of key changes laid over a base keymap: how it counts them, writes them as
 * a property list and reads them back. One sample with two command entries and two chords feeds
 * the counting and round-trip tests, while the later tests give the reader hand-built property
 * lists. A root that is an array or a string gives nullopt. Below a dictionary root, unusable
 * parts are dropped and the rest is kept.
 */
#include "core/keymap/KeyOverrides.hpp"

#include <gtest/gtest.h>
#include <limits>

namespace kestrova {
namespace {

using Dictionary = PropertyList::Dictionary;
using Array = PropertyList::Array;

KeyOverrides sample() {
    KeyOverrides overrides;
    overrides.bindings[Command::archive] = {KeyBinding::key("e"), KeyBinding::sequence("g", "e"),
                                            KeyBinding::returnKey()};
    // An empty list is a change too: it leaves the command without keys, so it has to be written
    // as an empty array and not be skipped.
    overrides.bindings[Command::trash] = {};
    overrides.chords.emplace(ChordAction::sendAndArchive, KeyChord::parse("⌘⇧Return").value());
    overrides.chords.emplace(ChordAction::commandPalette, KeyChord::parse("⌃⌥⌘[").value());
    return overrides;
}

TEST(KeyOverrides, CountsItsChanges) {
    EXPECT_TRUE(KeyOverrides::none().isEmpty());
    EXPECT_EQ(KeyOverrides::none().changeCount(), 0u);
    EXPECT_FALSE(sample().isEmpty());
    // Entries count, not keys: two commands and two chords make 4, though archive alone lists
    // three bindings and trash none.
    EXPECT_EQ(sample().changeCount(), 4u);
    KeyOverrides chordsOnly;
    chordsOnly.chords.emplace(ChordAction::snippetPicker, KeyChord::parse("⌘'").value());
    EXPECT_FALSE(chordsOnly.isEmpty());
}

TEST(KeyOverrides, WritesTextFormsAndReadsThemBack) {
    const Dictionary expected{
        {"bindings", Dictionary{{"archive", Array{"e", "g e", "Return"}}, {"trash", Array{}}}},
        {"chords", Dictionary{{"sendAndArchive", "⌘⇧Return"}, {"commandPalette", "⌃⌥⌘["}}},
    };
    EXPECT_EQ(sample().propertyList(), PropertyList(expected));
    EXPECT_EQ(KeyOverrides::fromPropertyList(sample().propertyList()), sample());
    EXPECT_EQ(KeyOverrides::none().propertyList(),
              PropertyList(Dictionary{{"bindings", Dictionary{}}, {"chords", Dictionary{}}}));
}

TEST(KeyOverrides, ReadingKeepsWhatItCan) {
    const Dictionary stored{
        {"bindings",
         Dictionary{
             {"archive", Array{"e", 5, "abc", true}},
             {"trash", Array{7}},
             {"junk", Array{}},
             {"reply", "r"},
             {"Archive", Array{"x"}},
             {"forward", Array{"f", "f"}},
         }},
        {"chords",
         Dictionary{
             {"send", "⌘J"},
             {"sendAndArchive", "⌘⇧"},
             {"commandPalette", 3},
             {"palette", "⌘P"},
             {"snippetPicker", "⌘return"},
             {"unsubscribeAndBlock", "⌥⌘U"},
         }},
    };
    KeyOverrides expected;
    // 5 and true are no strings and "abc" is no binding, so only e is left of archive's four
    // items.
    expected.bindings[Command::archive] = {KeyBinding::key("e")};
    // Junk's array was empty from the start and stays an empty override. Trash had one item, 7,
    // that could not be read, so its whole entry goes and the base keys apply again.
    expected.bindings[Command::junk] = {};
    // The reader keeps the repeated f, so code that takes lists from here cannot count on distinct
    // keys.
    expected.bindings[Command::forward] = {KeyBinding::key("f"), KeyBinding::key("f")};
    expected.chords.emplace(ChordAction::send, KeyChord::parse("⌘J").value());
    expected.chords.emplace(ChordAction::unsubscribeAndBlock, KeyChord::parse("⌥⌘U").value());
    EXPECT_EQ(KeyOverrides::fromPropertyList(stored), expected);
}

TEST(KeyOverrides, ReadingTreatsMissingOrMisshapenTablesAsEmpty) {
    const struct {
        const char* name;
        PropertyList stored;
    } cases[] = {
        {"empty dictionary", Dictionary{}},
        {"tables of the wrong kind", Dictionary{{"bindings", Array{"e"}}, {"chords", "⌘K"}}},
        {"numbers", Dictionary{{"bindings", std::numeric_limits<double>::quiet_NaN()}, {"chords", 1}}},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(KeyOverrides::fromPropertyList(testCase.stored), KeyOverrides::none()) << testCase.name;
    }
    // A root of the wrong kind gives nullopt, which a caller can tell apart from a readable set
    // without changes.
    EXPECT_EQ(KeyOverrides::fromPropertyList(Array{}), std::nullopt);
    EXPECT_EQ(KeyOverrides::fromPropertyList("bindings"), std::nullopt);
}

} // namespace
} // namespace kestrova
