/*
 * Checks the machine id read from a list of candidate files, and the user id. Each case writes up
 * to two files into a temporary folder of its own and passes both paths in order, so the answer
 * shows which file was accepted.
 */
#include "platform/system/MachineUser.hpp"

#include "support/platform/TemporaryFolder.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace kestrova::platform {
namespace {

TEST(LinuxMachineUser, ReadsTheFirstFileThatHoldsAMachineId) {
    const std::string id = "0123456789abcdef0123456789abcdef";
    const std::string otherId = "fedcba9876543210fedcba9876543210";
    struct Case {
        const char* name;
        // Here nullopt leaves the file unwritten, while an empty string creates an empty file.
        // Either way the reader has to go on to the second one.
        std::optional<std::string> first;
        std::optional<std::string> second;
        std::optional<std::string> expected;
    };
    const std::vector<Case> cases{
        {"the first", id + "\n", otherId + "\n", id},
        {"without a line break", id, std::nullopt, id},
        {"the first missing", std::nullopt, otherId + "\n", otherId},
        {"the first empty", "", otherId + "\n", otherId},
        {"the first not yet set up", "uninitialized\n", otherId + "\n", otherId},
        {"upper-case digits", "0123456789ABCDEF0123456789ABCDEF\n", std::nullopt, std::nullopt},
        {"a digit short", id.substr(1) + "\n", std::nullopt, std::nullopt},
        {"more after the id", id + "\nmore\n", std::nullopt, std::nullopt},
        {"none", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& test : cases) {
        TemporaryFolder folder;
        const std::vector<std::filesystem::path> files{folder.path() / "machine-id",
                                                       folder.path() / "dbus-id"};
        for (std::size_t index = 0; index < files.size(); ++index) {
            if (const auto& text = index == 0 ? test.first : test.second) {
                // The stream is a temporary, so it is flushed and closed at the end of this
                // statement, before the file is read back.
                std::ofstream(files[index], std::ios::binary) << *text;
            }
        }
        EXPECT_EQ(LinuxMachineUser(files).machineID(), test.expected) << test.name;
    }
    // The user id comes from the process, so an empty list of files is enough.
    EXPECT_EQ(LinuxMachineUser(std::vector<std::filesystem::path>{}).userID(), ::getuid());
}

} // namespace
} // namespace kestrova::platform
