/*
 * Starts a shell script named kestrova from a temporary bundle folder and reads the arguments it
 * received from a file. The launch reports its result through a callback, while the script itself
 * runs on separately.
 */
#include "platform/process/ProcessLauncher.hpp"

#include "platform/files/FileIO.hpp"
#include "support/platform/TemporaryFolder.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace kestrova::platform {
namespace {

TEST(LinuxProcessLauncher, StartsTheBundlesProgramWithExactlyTheArguments) {
    TemporaryFolder bundle;
    const std::filesystem::path written = bundle.path() / "arguments";
    // The script writes to another name and then renames the file, so that the awaited path
    // appears only when its contents are complete.
    bundle.write("kestrova",
                 "#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\"; done > \"$0.out\"\nmv \"$0.out\" " +
                     written.string() + "\n");
    std::filesystem::permissions(bundle.path() / "kestrova", std::filesystem::perms::owner_all);
    // The outer optional tells whether the callback ran; the inner one holds the error, or nothing
    // on success.
    std::optional<std::optional<std::string>> answer;
    LinuxProcessLauncher().openNewInstance(bundle.path().string(), {"--replacing", "42 $(x)"},
                                           [&](const std::optional<std::string>& error) { answer = error; });
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, std::nullopt);
    // Waits at most 500 times 10 ms, about 5 seconds.
    for (int tries = 0; tries < 500 && !std::filesystem::exists(written); ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(FileIO::readWhole(written), "--replacing|42 $(x)|");
}

TEST(LinuxProcessLauncher, AMissingProgramIsAnError) {
    TemporaryFolder bundle;
    std::optional<std::optional<std::string>> answer;
    LinuxProcessLauncher().openNewInstance(bundle.path().string(), {},
                                           [&](const std::optional<std::string>& error) { answer = error; });
    ASSERT_TRUE(answer && *answer);
    EXPECT_EQ(**answer, "No such file or directory");
}

} // namespace
} // namespace kestrova::platform
