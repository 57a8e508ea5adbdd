/*
 * Exercises FileLock::take against real files, each test in a temporary folder of its own. A take
 * gives either the lock or an error code, and the two helpers tell which. The lock lives as long
 * as the object returned, so scopes and a reset decide when it is free. Rivals are a second take
 * in this process and a helper program.
 */
#include "platform/files/FileLock.hpp"

#include "support/platform/OtherProgram.hpp"
#include "support/platform/TemporaryFolder.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace kestrova::platform {
namespace {

using namespace std::chrono_literals;

bool taken(const std::variant<FileLock, std::error_code>& lock) {
    return std::holds_alternative<FileLock>(lock);
}

// A lock that was taken reads as the empty error code, so a wrong success fails the comparison
// instead of throwing from std::get.
std::error_code errorOf(const std::variant<FileLock, std::error_code>& lock) {
    return taken(lock) ? std::error_code() : std::get<std::error_code>(lock);
}

TEST(FileLock, IsTakenByOneHolderAtATimeAndFreedWhenItGoes) {
    TemporaryFolder folder;
    const auto path = folder.path() / ".lock";
    {
        const auto first = FileLock::take(path);
        ASSERT_TRUE(taken(first));
        EXPECT_EQ(errorOf(FileLock::take(path, 20ms)), std::errc::resource_unavailable_try_again);
    }
    // The first holder went at the brace above, so even a wait of zero is enough.
    EXPECT_TRUE(taken(FileLock::take(path, 0ms)));
}

TEST(FileLock, AnotherProgramsHoldIsWaitedOutOnlyUntilTheDeadline) {
    TemporaryFolder folder;
    const auto path = folder.path() / ".lock";
    auto holder = OtherProgram::holdingLock(path);
    ASSERT_NE(holder, nullptr);

    EXPECT_EQ(errorOf(FileLock::take(path)), std::errc::resource_unavailable_try_again);

    // Released part-way through a long wait: the next try takes it.
    std::thread release([&] {
        std::this_thread::sleep_for(50ms);
        holder.reset();
    });
    // Ten seconds is only a ceiling: the lock comes free after about 50 ms.
    EXPECT_TRUE(taken(FileLock::take(path, 10s)));
    // The thread uses holder by reference and must end before this scope does; destroying it
    // unjoined would terminate the program.
    release.join();
}

TEST(FileLock, ALockFileThatCannotBeOpenedIsAnErrorAtOnce) {
    TemporaryFolder folder;
    std::filesystem::create_directory(folder.path() / "folder");
    std::filesystem::create_symlink(folder.path() / "elsewhere", folder.path() / "link");
    const struct {
        const char* name;
        std::errc error;
    } cases[] = {
        {"folder", std::errc::is_a_directory},
        {"link", std::errc::too_many_symbolic_link_levels},
        {"missing/.lock", std::errc::no_such_file_or_directory},
    };
    for (const auto& [name, error] : cases) {
        EXPECT_EQ(errorOf(FileLock::take(folder.path() / name, 10s)), error) << name;
    }
    // The link dangles, so a take that followed it could have created its target.
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "elsewhere"));
}

} // namespace
} // namespace kestrova::platform
