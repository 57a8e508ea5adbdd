/*
 * Checks where a per-user private folder is placed and how it is made. Resolving is tested on
 * plain strings, without touching the environment or the disk; making is tested on real folders,
 * whose mode is read back.
 */
#include "platform/files/PrivateFolder.hpp"

#include "support/platform/TemporaryFolder.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace kestrova::platform {
namespace {

// Uses lstat, so a link would be read itself and not its target. The mask keeps the setuid, setgid
// and sticky bits too, and a failed call leaves the mode at zero, which matches no expected 0700.
mode_t modeOf(const std::filesystem::path& path) {
    struct stat status {};
    ::lstat(path.c_str(), &status);
    return status.st_mode & 07777;
}

TEST(PrivateFolder, LiesInTheRuntimeFolderElseInTheCacheFolder) {
    const struct {
        const char* name;
        std::optional<std::string_view> runtime;
        std::optional<std::string_view> cache;
        std::optional<std::string_view> home;
        std::optional<std::filesystem::path> folder;
    } cases[] = {
        {"runtime folder", "/run/user/7", "/c", "/h", "/run/user/7/Mine"},
        {"relative runtime folder", "run", "/c", "/h", "/c/Mine"},
        {"cache folder", std::nullopt, "/c", "/h", "/c/Mine"},
        {"home", std::nullopt, "", "/h", "/h/.cache/Mine"},
        {"nothing absolute", "", "c", "h", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PrivateFolder::resolve("Mine", c.runtime, c.cache, c.home), c.folder) << c.name;
    }
}

TEST(PrivateFolder, IsMadeOrClosedForThisUserAloneAndNeverALink) {
    TemporaryFolder folder;
    const std::filesystem::path made = folder.path() / "cache" / "Mine";
    // False is the empty error code, so success. The parent folder cache does not exist yet
    // either, so make has to create both levels.
    EXPECT_FALSE(PrivateFolder::make(made));
    EXPECT_EQ(modeOf(made), 0700U);

    std::filesystem::permissions(made, std::filesystem::perms::all);
    EXPECT_FALSE(PrivateFolder::make(made));
    EXPECT_EQ(modeOf(made), 0700U) << "one made open before is closed";

    const std::filesystem::path link = folder.path() / "Link";
    std::filesystem::create_directory_symlink(made, link);
    EXPECT_EQ(PrivateFolder::make(link), std::make_error_code(std::errc::not_a_directory));

    folder.write("File", "");
    EXPECT_TRUE(PrivateFolder::make(folder.path() / "File"));
}

} // namespace
} // namespace kestrova::platform
