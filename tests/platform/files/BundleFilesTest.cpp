/*
 * Checks how an application bundle is swapped into place, moved to the trash, cleared of its
 * quarantine mark and given a staging folder. The tests work on real files below a temporary root
 * that also holds the trash, so one helper can read bundles and trash alike by relative path.
 * Replacing and trashing return an error value, which is why success is checked with EXPECT_FALSE.
 */
#include "platform/files/BundleFiles.hpp"

#include "platform/files/FileIO.hpp"
#include "support/platform/TemporaryFolder.hpp"

#include <gtest/gtest.h>
#include <sys/xattr.h>

namespace kestrova::platform {
namespace {

namespace fs = std::filesystem;

class BundleFilesTest : public ::testing::Test {
protected:
    // Must stay ahead of files, whose initializer takes its path from here.
    TemporaryFolder root;
    LinuxBundleFiles files{root.path() / "Trash"};

    std::string read(const fs::path& relative) const {
        // A file that cannot be read gives a marker text, so it shows up as a plain mismatch.
        return FileIO::readWhole(root.path() / relative).value_or("(none)");
    }
};

TEST_F(BundleFilesTest, ReplacingSwapsTheTwoItemsInOneStep) {
    root.write("Applications/Kestrova.app/kestrova", "old");
    root.write("staging/Kestrova.app/kestrova", "new");
    EXPECT_FALSE(
        files.replaceItem(root.path() / "Applications/Kestrova.app", root.path() / "staging/Kestrova.app"));
    EXPECT_EQ(read("Applications/Kestrova.app/kestrova"), "new");
    // The old bundle now sits where the new one was: the items trade places and neither is
    // overwritten.
    EXPECT_EQ(read("staging/Kestrova.app/kestrova"), "old");
}

TEST_F(BundleFilesTest, TheTrashKeepsEachItemUnderAFreeNameWithItsRecord) {
    for (const char* program : {"first", "second"}) {
        root.write("Downloads/Kestrova.app/kestrova", program);
        // Frees the path so that the second round can write there again. The second item finds its
        // name taken in the trash and gets the suffix 2.
        EXPECT_FALSE(files.moveToTrash(root.path() / "Downloads/Kestrova.app"));
    }
    EXPECT_EQ(read("Trash/files/Kestrova.app/kestrova"), "first");
    EXPECT_EQ(read("Trash/files/Kestrova.app 2/kestrova"), "second");
    // The record keeps the path the item came from; only its beginning is compared.
    EXPECT_TRUE(
        read("Trash/info/Kestrova.app 2.trashinfo")
            .starts_with("[Trash Info]\nPath=" + (root.path() / "Downloads/Kestrova.app").string() + "\n"));
    EXPECT_FALSE(fs::exists(root.path() / "Downloads/Kestrova.app"));
}

TEST_F(BundleFilesTest, TheQuarantineMarkGoesFromTheFolderAndEverythingBelow) {
    root.write("Kestrova.app/Contents/kestrova", "program");
    const fs::path paths[] = {root.path() / "Kestrova.app", root.path() / "Kestrova.app/Contents",
                              root.path() / "Kestrova.app/Contents/kestrova"};
    for (const fs::path& path : paths) {
        if (::setxattr(path.c_str(), LinuxBundleFiles::quarantineAttribute, "1", 1, 0) != 0) {
            GTEST_SKIP() << "this file system keeps no user extended attributes";
        }
    }
    files.removeQuarantine(root.path() / "Kestrova.app");
    for (const fs::path& path : paths) {
        // With no buffer and size 0 this asks only for the attribute's length, and a negative
        // result means it could not be read.
        EXPECT_LT(::getxattr(path.c_str(), LinuxBundleFiles::quarantineAttribute, nullptr, 0), 0) << path;
    }
}

TEST_F(BundleFilesTest, AStagingFolderIsNewAndBesideTheDestination) {
    std::error_code error;
    const std::optional<fs::path> first = files.makeStagingFolder(root.path(), error);
    const std::optional<fs::path> second = files.makeStagingFolder(root.path(), error);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    // A sibling of the destination is normally on the same file system, which a rename between the
    // two requires.
    EXPECT_EQ(first->parent_path(), root.path());
    EXPECT_TRUE(fs::is_empty(*first));
    EXPECT_FALSE(files.makeStagingFolder(root.path() / "missing", error));
    EXPECT_TRUE(error);
}

} // namespace
} // namespace kestrova::platform
