/*
 * Checks reading files whole and replacing them atomically, on real files in a temporary folder.
 * Reading gives an empty optional for whatever it cannot or will not read, which is distinct from
 * the empty string of an empty file. Replacing returns an error value that is false on success,
 * and the number of entries in the folder shows whether a temporary file was left behind.
 */
#include "platform/files/FileIO.hpp"

#include "support/platform/TemporaryFolder.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>

namespace kestrova::platform {
namespace {

namespace fs = std::filesystem;

class FileIOTest : public ::testing::Test {
protected:
    std::size_t entryCount() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(root), fs::directory_iterator()));
    }

    TemporaryFolder scratch;
    // Taken from scratch, which therefore has to be declared before it.
    const fs::path root = scratch.path();
};

TEST_F(FileIOTest, ReplacesAFileWhole) {
    const fs::path file = root / "log";
    std::ofstream(file) << "old text that is longer";
    // The new text is shorter than the old, so a leftover tail would show in the next check.
    EXPECT_FALSE(FileIO::replaceAtomically(file, "new"));
    EXPECT_EQ(FileIO::readWhole(file), "new");
    EXPECT_EQ(entryCount(), 1u);
    EXPECT_FALSE(FileIO::replaceAtomically(root / "fresh", ""));
    EXPECT_EQ(FileIO::readWhole(root / "fresh"), "");
    EXPECT_EQ(FileIO::readWhole(root / "missing"), std::nullopt);
    EXPECT_EQ(FileIO::readWhole(root), std::nullopt) << "a folder does not read as a file";
    EXPECT_EQ(FileIO::readWhole("/dev/zero"), std::nullopt) << "a device that never ends is not read";
}

TEST_F(FileIOTest, ReadsAtMostTheBytesAskedFor) {
    const fs::path file = root / "value";
    std::ofstream(file) << "12345";
    EXPECT_EQ(FileIO::readWhole(file, 5), "12345");
    // One byte below the file's size gives nothing at all, not the first four bytes.
    EXPECT_EQ(FileIO::readWhole(file, 4), std::nullopt);
    // Opening a FIFO for reading would wait for a writer that never comes.
    ASSERT_EQ(::mkfifo((root / "fifo").c_str(), 0600), 0);
    EXPECT_EQ(FileIO::readWhole(root / "fifo"), std::nullopt);
}

TEST_F(FileIOTest, AFailedRenameLeavesTheOldFileAndNoTemporaryFile) {
    const fs::path target = root / "log";
    // A folder that is not empty stands at the target, and a file cannot be renamed over it.
    fs::create_directories(target / "kept");
    EXPECT_TRUE(FileIO::replaceAtomically(target, "new"));
    EXPECT_TRUE(fs::is_directory(target / "kept"));
    EXPECT_EQ(entryCount(), 1u);
    EXPECT_TRUE(FileIO::replaceAtomically(root / "no folder" / "log", "new"));
}

} // namespace
} // namespace kestrova::platform
