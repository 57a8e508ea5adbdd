/*
 * Checks how per-process temporary folders live beside others and where they are made. Each test
 * works in a scratch folder of its own and hands the class a list of candidate places, so the
 * outcome depends on what the test put there: a folder in use, a folder of the same name pattern
 * made by other means, or a plain file.
 */
#include "ui/desktop/ProcessTemporaryFolder.hpp"

#include "support/platform/TemporaryFolder.hpp"

#include <cstdlib>
#include <gtest/gtest.h>

namespace kestrova::ui {
namespace {

constexpr std::string_view prefix = "kestrova";

TEST(ProcessTemporaryFolder, ALaterOneLeavesFoldersInUseAndFoldersNotMarkedAsItsOwn) {
    TemporaryFolder place;
    std::string foreign = (place.path() / (std::string(prefix) + "-XXXXXX")).string();
    // `mkdtemp` writes the name it chose over the X's, so `foreign` names the real folder from
    // here on.
    ASSERT_NE(::mkdtemp(foreign.data()), nullptr);
    std::filesystem::path first;
    {
        const ProcessTemporaryFolder inUse(prefix, {place.path()});
        first = inUse.path();
        ASSERT_TRUE(std::filesystem::is_directory(first));
        // Made while `inUse` still lives, since it is the making of a later one that must spare
        // the others.
        const ProcessTemporaryFolder later(prefix, {place.path()});
        EXPECT_NE(later.path(), first);
        EXPECT_TRUE(std::filesystem::is_directory(first));
        EXPECT_TRUE(std::filesystem::is_directory(foreign));
    }
    EXPECT_FALSE(std::filesystem::exists(first)) << "it goes with its object";
}

TEST(ProcessTemporaryFolder, GoesInTheFirstPlaceThatTakesOneAndNeverBelowTheWorkingFolder) {
    TemporaryFolder places;
    places.write("occupied", "a file where a folder would go");
    const std::filesystem::path occupied = places.path() / "occupied";
    const std::filesystem::path free = places.path() / "free";
    std::filesystem::create_directory(free);

    const ProcessTemporaryFolder second(prefix, {occupied, free});
    EXPECT_EQ(second.path().parent_path(), free);
    EXPECT_EQ(second.failure(), "");

    const ProcessTemporaryFolder none(prefix, {"", occupied});
    EXPECT_EQ(none.path(), std::filesystem::path());
    // A folder cannot be made below a plain file, so the reason expected is the place and the
    // system's words for that error.
    const std::string why =
        occupied.string() + ": " + std::make_error_code(std::errc::not_a_directory).message();
    EXPECT_NE(none.failure().find(why), std::string::npos) << none.failure();
}

} // namespace
} // namespace kestrova::ui
