/*
 * Reads files through a RootedFileSource whose root is a temporary folder, so an absolute path is
 * looked up below that folder, and whatever is refused comes back as nullopt.
 */
#include "platform/files/FileSource.hpp"

#include "support/platform/TemporaryFolder.hpp"

#include <gtest/gtest.h>

namespace kestrova::platform {
namespace {

TEST(RootedFileSource, ReadsAbsolutePathsBelowItsRootWithinTheSizeCap) {
    TemporaryFolder root;
    root.write("System/Library/table.loctable", "12345");
    const RootedFileSource files(root.path());

    // The file holds five bytes: a cap of 5 still admits it, 4 does not.
    EXPECT_EQ(files.read("/System/Library/table.loctable", 5), "12345");
    EXPECT_EQ(files.read("/System/Library/table.loctable", 4), std::nullopt) << "larger than the cap";
    EXPECT_EQ(files.read("System/Library/table.loctable", 5), std::nullopt) << "relative path";
    EXPECT_EQ(files.read("/System/Library/missing", 5), std::nullopt);
    EXPECT_EQ(files.read("/System/Library", 5), std::nullopt) << "a folder";
}

} // namespace
} // namespace kestrova::platform
