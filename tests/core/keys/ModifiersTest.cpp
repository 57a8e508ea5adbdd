/*
 * Checks Modifiers, a set of six modifier keys held as bits in one byte. The tests cover the bit
 * values, set algebra in both copying and in-place forms, what the changing methods return, and
 * comparison and hashing. Much of it works with two overlapping sets, commandShift (9) and
 * commandOption (12), which share only command.
 */
#include "core/keys/Modifiers.hpp"

#include "support/core/keys/KeyPresses.hpp"

#include <gtest/gtest.h>
#include <unordered_set>

namespace kestrova {
namespace {

const Modifiers commandOption{Modifiers::command, Modifiers::option};

// The raw values are fixed one by one because other code builds sets straight from a byte: 9 is 8
// + 1, command with shift. The chord constant holds the other five members but not shift.
TEST(Modifiers, MembersOccupyTheirBits) {
    EXPECT_EQ(Modifiers::shift.rawValue(), 1);
    EXPECT_EQ(Modifiers::control.rawValue(), 2);
    EXPECT_EQ(Modifiers::option.rawValue(), 4);
    EXPECT_EQ(Modifiers::command.rawValue(), 8);
    EXPECT_EQ(Modifiers::function.rawValue(), 16);
    EXPECT_EQ(Modifiers::capsLock.rawValue(), 32);
    EXPECT_EQ(Modifiers::chord, (Modifiers{Modifiers::control, Modifiers::option, Modifiers::command,
                                           Modifiers::function, Modifiers::capsLock}));
    EXPECT_FALSE(Modifiers::chord.contains(Modifiers::shift));
    EXPECT_EQ(Modifiers(std::uint8_t{9}), commandShift);
    EXPECT_TRUE(Modifiers{}.isEmpty());
}

// With 9 and 12 the results are: union 13, intersection 8, symmetric difference 5 and subtraction
// 1.
TEST(Modifiers, CombinesAsSets) {
    EXPECT_EQ(commandShift.unionWith(commandOption).rawValue(), 13);
    EXPECT_EQ(commandShift.intersection(commandOption), Modifiers::command);
    EXPECT_EQ(commandShift.symmetricDifference(commandOption),
              (Modifiers{Modifiers::shift, Modifiers::option}));
    EXPECT_EQ(commandShift.subtracting(commandOption), Modifiers::shift);

    // The in-place forms are chained, each starting from the last result: 9 becomes 5, then 4,
    // then 5 again with shift added, and finally 1.
    Modifiers modifiers = commandShift;
    modifiers.formSymmetricDifference(commandOption);
    modifiers.formIntersection(Modifiers::option);
    EXPECT_EQ(modifiers, Modifiers::option);
    modifiers.formUnion(Modifiers::shift);
    modifiers.subtract(Modifiers::option);
    EXPECT_EQ(modifiers, Modifiers::shift);
}

// insert() returns true only when it added something. remove() returns the members it took out, an
// empty set if there were none, and update() returns the command that was already there while
// adding option.
TEST(Modifiers, InsertRemoveAndUpdateReportWhatWasThere) {
    Modifiers modifiers = Modifiers::command;
    EXPECT_TRUE(modifiers.insert(Modifiers::shift));
    EXPECT_FALSE(modifiers.insert(Modifiers::shift));
    EXPECT_EQ(modifiers.remove(Modifiers::option), Modifiers{});
    EXPECT_EQ(modifiers.remove(Modifiers::shift), Modifiers::shift);
    EXPECT_EQ(modifiers.update(commandOption), Modifiers::command);
    EXPECT_EQ(modifiers, commandOption);
}

TEST(Modifiers, ComparesAsSets) {
    EXPECT_TRUE(Modifiers::command.isSubset(commandShift));
    EXPECT_FALSE(commandShift.isSubset(Modifiers::command));
    EXPECT_TRUE(commandShift.isSuperset(Modifiers::shift));
    EXPECT_TRUE(Modifiers{}.isSubset(Modifiers{}));
    EXPECT_TRUE(Modifiers::shift.isDisjoint(Modifiers::chord));
    EXPECT_FALSE(commandShift.isDisjoint(Modifiers::chord));
    EXPECT_TRUE(commandShift.contains(Modifiers::shift));
    // contains() needs all the members given: commandOption shares command with this set, but
    // option is missing. An empty set, by contrast, is a subset even of itself.
    EXPECT_FALSE(commandShift.contains(commandOption));
}

TEST(Modifiers, HashesByTheirByte) {
    // The same two modifiers are given in opposite ways, and equal bytes must hash and compare
    // alike, so the set keeps one.
    const std::unordered_set<Modifiers> set{commandShift, Modifiers{Modifiers::shift, Modifiers::command}};
    EXPECT_EQ(set.size(), 1u);
}

} // namespace
} // namespace kestrova
