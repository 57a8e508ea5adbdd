/*
 * Checks that only one copy of the program can hold the running lock, even when its lock file is
 * deleted or cannot be used. Two calls of take within the test play the first and the later copy,
 * and the first result stays alive while the second is tried. keepInPlace then tells a holder
 * whether its lock still stands or another copy has taken over.
 */
#include "ui/ports/RunningCopyLock.hpp"

#include "support/platform/TemporaryFolder.hpp"

#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/file.h>

namespace kestrova::ui {
namespace {

// Gives an empty error code when the lock was taken, so comparing with an expected error fails if
// a second take succeeds.
std::error_code errorOf(const std::variant<RunningCopyLock, std::error_code>& taken) {
    return std::holds_alternative<std::error_code>(taken) ? std::get<std::error_code>(taken)
                                                          : std::error_code();
}

TEST(RunningCopyLock, OneHolderAlsoWhenTheLockFileIsGoneOrCannotBeTaken) {
    const std::vector<std::pair<std::string, std::function<void(const std::filesystem::path& own)>>> cases = {
        {"nothing in the way", [](const std::filesystem::path&) {}},
        // Before the holder notices and locks a file there again.
        {"the program's runtime folder removed under the holder",
         [](const std::filesystem::path& own) { std::filesystem::remove_all(own); }},
    };
    for (const auto& [label, change] : cases) {
        SCOPED_TRACE(label);
        TemporaryFolder runtime;
        const std::filesystem::path own = runtime.path() / "Kestrova";
        const auto first = RunningCopyLock::take(own / "lock");
        ASSERT_TRUE(std::holds_alternative<RunningCopyLock>(first)) << errorOf(first).message();
        // The first lock is still held while its folder goes. The second take can create a new
        // lock file there, so the refusal has to come from something outside that folder.
        change(own);
        EXPECT_EQ(errorOf(RunningCopyLock::take(own / "lock")),
                  std::make_error_code(std::errc::resource_unavailable_try_again));
    }
}

TEST(RunningCopyLock, ALockFileThatCannotBeTakenLeavesTheFileBesideTheFolderToDecide) {
    TemporaryFolder runtime;
    const std::filesystem::path own = runtime.path() / "Kestrova";
    // A directory stands where the lock file should be, so it cannot be opened as a file for
    // writing.
    std::filesystem::create_directories(own / "lock");

    auto first = RunningCopyLock::take(own / "lock");
    ASSERT_TRUE(std::holds_alternative<RunningCopyLock>(first)) << errorOf(first).message();
    EXPECT_EQ(errorOf(RunningCopyLock::take(own / "lock")),
              std::make_error_code(std::errc::resource_unavailable_try_again));
    EXPECT_EQ(std::get<RunningCopyLock>(first).keepInPlace(), RunningCopyLock::Place::kept);
}

TEST(RunningCopyLock, AnotherProgramsLockOnTheRuntimeFolderIsNotTheRunningCopys) {
    TemporaryFolder runtime;
    // flock belongs to the open file description, not to the process, so this separate open
    // conflicts with other locks on the folder just as another program's would.
    const platform::FileDescriptor folder(::open(runtime.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_EQ(::flock(folder.get(), LOCK_EX | LOCK_NB), 0);

    const auto taken = RunningCopyLock::take(runtime.path() / "Kestrova/lock");
    EXPECT_TRUE(std::holds_alternative<RunningCopyLock>(taken)) << errorOf(taken).message();
}

TEST(RunningCopyLock, AHolderWhoseRuntimeFolderWasMadeAnewFindsTheLocksALaterStartTookThere) {
    TemporaryFolder runtime;
    const std::filesystem::path lock = runtime.path() / "Kestrova/lock";
    auto first = RunningCopyLock::take(lock);
    ASSERT_TRUE(std::holds_alternative<RunningCopyLock>(first)) << errorOf(first).message();
    ASSERT_EQ(std::get<RunningCopyLock>(first).keepInPlace(), RunningCopyLock::Place::kept);

    // This removes the folder and what lies beside the program's own folder, so the first holder's
    // locks remain only on deleted files and a later take finds nothing to block it.
    std::filesystem::remove_all(runtime.path());
    std::filesystem::create_directory(runtime.path());
    const auto later = RunningCopyLock::take(lock);
    ASSERT_TRUE(std::holds_alternative<RunningCopyLock>(later)) << errorOf(later).message();
    // Both objects are alive at this point, and it is the earlier holder that has to learn it lost
    // its place.
    EXPECT_EQ(std::get<RunningCopyLock>(first).keepInPlace(), RunningCopyLock::Place::takenByAnother);
}

} // namespace
} // namespace kestrova::ui
