/*
 * Checks the choice of the folder for saved state from two environment values passed in as
 * arguments. An unset, empty or relative value is passed over, and with no absolute one left there
 * is no folder.
 */
#include "platform/files/StateDirectory.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::platform {
namespace {

struct FolderCase {
    std::optional<std::string_view> xdgStateHome;
    std::optional<std::string_view> home;
    std::optional<std::string> expected;
};

TEST(StateDirectoryTest, PrefersAnAbsoluteXdgStateFolderThenTheHomeFolder) {
    const std::vector<FolderCase> cases{
        {"/var/state", "/home/ana", "/var/state/Kestrova"},
        {std::nullopt, "/home/ana", "/home/ana/.local/state/Kestrova"},
        {"", "/home/ana", "/home/ana/.local/state/Kestrova"},
        {"state", "/home/ana", "/home/ana/.local/state/Kestrova"},
        {"/var/state", std::nullopt, "/var/state/Kestrova"},
        {std::nullopt, "home/ana", std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& [xdg, home, expected] : cases) {
        const auto folder = StateDirectory::resolve(xdg, home);
        // Compared as strings, which is stricter than comparing paths: those take a doubled slash
        // for a single one.
        EXPECT_EQ(folder ? std::optional(folder->string()) : std::nullopt, expected)
            << xdg.value_or("<unset>") << " " << home.value_or("<unset>");
    }
    // This call takes no values from the test, so only the shape of its answer is checked, and
    // that it exists before it is dereferenced.
    ASSERT_TRUE(StateDirectory::kestrova().has_value());
    EXPECT_TRUE(StateDirectory::kestrova()->is_absolute());
    EXPECT_EQ(StateDirectory::kestrova()->filename(), "Kestrova");
}

} // namespace
} // namespace kestrova::platform
