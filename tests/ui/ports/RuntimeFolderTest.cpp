/*
 * Has the registration list and the notification center create their folders under a common
 * runtime folder, then checks the mode of each folder on disk.
 */
#include "ui/ports/RuntimeFolder.hpp"

#include "platform/log/CapturingSystemLog.hpp"
#include "support/platform/TemporaryFolder.hpp"
#include "ui/ports/LocalNotificationCenter.hpp"
#include "ui/ports/RegisteredApplications.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrova::ui {
namespace {

/// Sets the process's file mode mask for its life.
struct Umask {
    // umask returns the mask it replaces, which the destructor needs to restore it.
    explicit Umask(mode_t mask) : saved(::umask(mask)) {}
    ~Umask() { ::umask(saved); }
    mode_t saved;
};

TEST(RuntimeFolder, EveryFolderTheCopiesMakeIsTheUsersAlone) {
    // Under mask 022 a folder made with the usual mode 0777 would end up as 0755, so a result of
    // 0700 shows that the code asks for it itself.
    const Umask open(022);
    TemporaryFolder runtime;
    const std::filesystem::path own = runtime.path() / "Kestrova";
    RegisteredApplications running(own / RuntimeFolder::registrations);
    ASSERT_TRUE(running.registerSelf({static_cast<std::int32_t>(::getpid()), "org.example.K", "", false}));
    LocalNotificationCenter notifications(own / RuntimeFolder::notifications, ::getpid(),
                                          std::make_shared<platform::CapturingSystemLog>());
    notifications.observe("org.example.K.showSettings", [](const std::vector<std::string>&) {});

    for (const std::filesystem::path& folder :
         {own, own / "running", own / "notify", own / "notify/org.example.K.showSettings"}) {
        struct stat status {};
        ASSERT_EQ(::stat(folder.c_str(), &status), 0) << folder;
        // The mask 07777 keeps the set-id and sticky bits in the comparison along with the
        // permissions.
        EXPECT_EQ(status.st_mode & 07777, 0700U) << folder;
    }
}

} // namespace
} // namespace kestrova::ui
