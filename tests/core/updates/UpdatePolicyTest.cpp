/*
 * Covers the small decisions around updating: which macOS versions are flagged, which channel is
 * reported and allowed, what a feed request carries, how the beta setting is read, and when an
 * update may install unattended. The functions take their inputs as arguments or through a reader
 * callable, so the tests need no clock, settings store or fixture.
 */
#include "core/updates/UpdatePolicy.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

TEST(TestedMacOS, OnlyUntestedVersionsGetTheStatusLine) {
    // The versions on either side of the tested range 26 to 27.
    for (const int version : {25, 28}) {
        EXPECT_EQ(TestedMacOS::statusLine(version), "untested macOS") << version;
    }
    for (const int version : {26, 27}) {
        EXPECT_EQ(TestedMacOS::statusLine(version), std::nullopt) << version;
    }
}

TEST(UpdateChannel, ADebugBuildReportsDevWhateverTheBetaSetting) {
    // The first argument marks a debug build and wins over the second, the beta setting.
    EXPECT_EQ(UpdateChannel::reportedName(true, false), "dev");
    EXPECT_EQ(UpdateChannel::reportedName(true, true), "dev");
    EXPECT_EQ(UpdateChannel::reportedName(false, true), "beta");
    EXPECT_EQ(UpdateChannel::reportedName(false, false), "stable");
    EXPECT_TRUE(UpdateChannel::allowedChannels(false).empty());
    // The set names only the extra channel; without beta it is empty and does not list "stable".
    EXPECT_EQ(UpdateChannel::allowedChannels(true), std::set<std::string>{"beta"});
}

TEST(UpdateCheckParameters, FeedParametersAreKeyValueRecordsInOrder) {
    const UpdateCheckParameters parameters("id-1", "1.2", "34", false, true);
    using Record = std::map<std::string, std::string>;
    // A vector of records keeps the order fixed. The channel value follows from the last two
    // arguments, false for debug and true for beta.
    const std::vector<Record> expected{
        {{"key", "id"}, {"value", "id-1"}},
        {{"key", "version"}, {"value", "1.2"}},
        {{"key", "build"}, {"value", "34"}},
        {{"key", "channel"}, {"value", "beta"}},
    };
    EXPECT_EQ(parameters.feedParameters(), expected);
}

TEST(UpdatePreferences, OnlyAStoredBooleanTurnsBetaOn) {
    const auto reading = [](std::optional<PropertyList> stored) {
        return UpdatePreferences([stored](const std::string& key) {
                   // Runs inside the reader, so a lookup under another key fails the test.
                   EXPECT_EQ(key, "KestrovaReceiveBetaUpdates");
                   return stored;
               })
            .receivesBetaUpdates;
    };
    EXPECT_TRUE(reading(PropertyList(true)));
    EXPECT_FALSE(reading(PropertyList(false)));
    EXPECT_FALSE(reading(std::nullopt));
    // A number or a string that looks true does not count; the stored type must be boolean.
    EXPECT_FALSE(reading(PropertyList(1)));
    EXPECT_FALSE(reading(PropertyList("true")));
}

struct IdleCase {
    double idleSeconds;
    bool screenLocked;
    bool windowOpen;
    double waitingFor;
    bool installs;
};

TEST(IdleInstall, InstallsOnlyWhileTheUserIsAwayAndWindowsHoldAtMostADay) {
    // Away means 300 idle seconds or a locked screen. An open window then holds the install until
    // 86,400 seconds have passed, so 86,399 still waits. Waiting time never overrides a user who
    // is present: 100,000 seconds with 10 idle and no lock installs nothing.
    const IdleCase cases[] = {
        {299, false, false, 0, false},     {300, false, false, 0, true}, {10, true, true, 3 * 3600, false},
        {10, true, true, 86'400, true},    {10, true, false, 0, true},   {10, false, false, 100'000, false},
        {600, false, true, 86'399, false},
    };
    for (const IdleCase& c : cases) {
        EXPECT_EQ(IdleInstall::shouldInstall(c.idleSeconds, c.screenLocked, c.windowOpen, c.waitingFor),
                  c.installs)
            << "idle " << c.idleSeconds << " locked " << c.screenLocked << " window " << c.windowOpen
            << " waiting " << c.waitingFor;
    }
}

} // namespace
} // namespace kestrova
