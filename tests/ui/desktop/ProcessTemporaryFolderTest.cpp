#include "ui/desktop/ProcessTemporaryFolder.hpp"

#include <cstdlib>
#include <gtest/gtest.h>

namespace kestrova::ui {
namespace {

/// A prefix of the test's own, so that the program's folders are left alone.
constexpr std::string_view prefix = "kestrova-ptf";

TEST(ProcessTemporaryFolder, ALaterOneLeavesFoldersInUseAndFoldersNotMarkedAsItsOwn) {
    std::string foreign =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    ASSERT_NE(::mkdtemp(foreign.data()), nullptr);
    std::filesystem::path first;
    {
        const ProcessTemporaryFolder inUse(prefix);
        first = inUse.path();
        ASSERT_TRUE(std::filesystem::is_directory(first));
        const ProcessTemporaryFolder later(prefix);
        EXPECT_NE(later.path(), first);
        EXPECT_TRUE(std::filesystem::is_directory(first));
        EXPECT_TRUE(std::filesystem::is_directory(foreign));
    }
    EXPECT_FALSE(std::filesystem::exists(first)) << "it goes with its object";
    std::filesystem::remove_all(foreign);
}

} // namespace
} // namespace kestrova::ui
