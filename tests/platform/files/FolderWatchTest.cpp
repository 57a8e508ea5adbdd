#include "platform/files/FolderWatch.hpp"

#include "support/platform/Eventually.hpp"
#include "support/platform/TemporaryFolder.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace kestrova::platform {
namespace {

TEST(FolderWatch, AFolderThatCameWhileFileDescriptorsWereShortIsWatchedOnceTheyAreBack) {
    TemporaryFolder scratch;
    const std::filesystem::path watched = scratch.path() / "watched";
    std::filesystem::create_directories(watched);
    std::filesystem::create_directories(scratch.path() / "carried");
    std::mutex mutex;
    int rescans = 0;
    std::vector<std::string> names;
    FolderWatch watch(
        watched, "the folder",
        [&](const std::vector<std::string>& changed, bool rescan) {
            const std::lock_guard lock(mutex);
            rescans += rescan ? 1 : 0;
            names.insert(names.end(), changed.begin(), changed.end());
        },
        [](const std::string&) {}, FolderWatch::Depth::subfolderEntries);
    watch.start();
    const auto rescansSoFar = [&] {
        const std::lock_guard lock(mutex);
        return rescans;
    };
    {
        // No descriptor to spare while the folder comes, carried in whole: its entries cannot be
        // listed to be watched.
        struct rlimit limit {};
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
        const int lowestFree = ::dup(0);
        ::close(lowestFree);
        struct rlimit narrow = limit;
        narrow.rlim_cur = static_cast<rlim_t>(lowestFree);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &narrow), 0);
        std::filesystem::rename(scratch.path() / "carried", watched / "machine");
        const bool told = eventually([&] { return rescansSoFar() == 1; });
        ::setrlimit(RLIMIT_NOFILE, &limit);
        ASSERT_TRUE(told);
    }
    // Nothing changes once they are back, and yet the owner reads everything again; and a change
    // in the folder that came is noticed from then on.
    ASSERT_TRUE(eventually([&] { return rescansSoFar() == 2; }));
    std::ofstream(watched / "machine" / "entry") << "written";
    EXPECT_TRUE(eventually([&] {
        const std::lock_guard lock(mutex);
        return std::find(names.begin(), names.end(), "machine/entry") != names.end();
    }));
}

} // namespace
} // namespace kestrova::platform
