/*
 * Checks the login item that registers the program by writing a desktop entry into the XDG
 * autostart folder. The static functions for the folder and the entry's text are tested on plain
 * values, while registration works on real files in a temporary folder. The process runner is a
 * fake, so opening the settings starts no program and only records the call.
 */
#include "app/settings/XdgLoginItem.hpp"

#include "platform/files/FileIO.hpp"
#include "sim/process/FakeProcessRunner.hpp"
#include "sim/scheduler/SimScheduler.hpp"
#include "support/platform/TemporaryFolder.hpp"

#include <fstream>
#include <gtest/gtest.h>

namespace kestrova {
namespace {

using LoginStatus = LoginItem::Status;

TEST(XdgLoginItem, FindsTheAutostartFolderAsTheBaseFoldersSay) {
    // XDG_CONFIG_HOME counts only when it is absolute; a relative or missing value falls back to
    // .config under the home folder. A relative home leaves no folder at all.
    static const struct {
        std::optional<std::string_view> xdg;
        std::optional<std::string_view> home;
        std::optional<std::filesystem::path> folder;
    } cases[] = {
        {"/x/config", "/home/u", "/x/config/autostart"},
        {"relative", "/home/u", "/home/u/.config/autostart"},
        {std::nullopt, "/home/u", "/home/u/.config/autostart"},
        {std::nullopt, "home", std::nullopt},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(XdgLoginItem::autostartFolder(test.xdg, test.home), test.folder);
    }
}

TEST(XdgLoginItem, QuotesTheProgramForTheExecKey) {
    EXPECT_EQ(XdgLoginItem::entry("/opt/Kestrova.app/kestrova"),
              "[Desktop Entry]\nType=Application\nName=Kestrova\nExec=\"/opt/Kestrova.app/kestrova\"\n"
              "X-GNOME-Autostart-enabled=true\n");
    // Two escapes apply in turn. Quoting puts a backslash before $, the double quote, the backtick
    // and the backslash; the string value then doubles each backslash. So $ ends up with two
    // backslashes before it and one backslash becomes four. A percent sign is doubled because it
    // starts a field code.
    EXPECT_NE(XdgLoginItem::entry("/a b/$x\"y`z\\w%").value().find(R"(Exec="/a b/\\$x\\"y\\`z\\\\w%%")"),
              std::string::npos);
    // A newline would end the Exec line early, so no entry is made.
    EXPECT_EQ(XdgLoginItem::entry("/a\nb"), std::nullopt);
}

TEST(XdgLoginItem, RegistersAndUnregistersItsEntry) {
    TemporaryFolder root;
    sim::SimScheduler scheduler;
    sim::FakeProcessRunner runner{scheduler};
    const std::filesystem::path folder = root.path() / "config" / "autostart";
    XdgLoginItem item(folder, "/opt/kestrova", runner);
    EXPECT_EQ(item.status(), LoginStatus::notRegistered);
    // The folder does not exist yet, so registering has to create it. The result is an error if
    // there is one, and nullopt means success.
    EXPECT_EQ(item.registerItem(), std::nullopt);
    EXPECT_EQ(item.status(), LoginStatus::enabled);
    EXPECT_EQ(platform::FileIO::readWhole(folder / "Kestrova.desktop"), XdgLoginItem::entry("/opt/kestrova"));
    EXPECT_EQ(item.unregisterItem(), std::nullopt);
    EXPECT_EQ(item.status(), LoginStatus::notRegistered);
    EXPECT_EQ(item.unregisterItem(), std::nullopt) << "nothing to remove is no failure";

    item.openSettings();
    ASSERT_EQ(runner.runs().size(), 1U);
    EXPECT_EQ(runner.runs()[0].arguments, std::vector<std::string>{folder.string()});
}

TEST(XdgLoginItem, SaysWhyItCannotRegister) {
    TemporaryFolder root;
    sim::SimScheduler scheduler;
    sim::FakeProcessRunner runner{scheduler};
    // A regular file stands where a parent folder is needed, so the autostart folder cannot be
    // created below it.
    std::ofstream(root.path() / "file") << "x";
    XdgLoginItem blocked(root.path() / "file" / "autostart", "/opt/kestrova", runner);
    EXPECT_TRUE(blocked.registerItem());
    XdgLoginItem nowhere(std::nullopt, "/opt/kestrova", runner);
    // Without a folder the status is notFound, not notRegistered, and registering returns an
    // error.
    EXPECT_EQ(nowhere.status(), LoginStatus::notFound);
    EXPECT_TRUE(nowhere.registerItem());
}

} // namespace
} // namespace kestrova
