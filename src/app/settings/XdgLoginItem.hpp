#pragma once

// The login item on Linux: an XDG autostart entry for the program, which desktop sessions start at
// login. Registering writes the entry atomically; nothing on Linux waits for approval.

#include "app/settings/LoginItem.hpp"
#include "platform/process/ProcessRunner.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

class XdgLoginItem final : public LoginItem {
public:
    static constexpr std::string_view entryName = "Kestrova.desktop";
    static constexpr std::string_view opener = "/usr/bin/xdg-open";

    /// `folder` is the autostart folder, nothing when the user has none; `program` the absolute
    /// path the session starts. `runner` opens the folder and must outlive the item.
    XdgLoginItem(std::optional<std::filesystem::path> folder, std::string program,
                 platform::ProcessRunner& runner);

    /// "autostart" in `xdgConfigHome` when that is an absolute path, else in ".config" of `home`
    /// when that is; nothing when neither is.
    static std::optional<std::filesystem::path> autostartFolder(std::optional<std::string_view> xdgConfigHome,
                                                                std::optional<std::string_view> home);
    /// The entry that starts `program`; nothing for a path a desktop entry cannot hold (a control
    /// character).
    static std::optional<std::string> entry(std::string_view program);

    /// Enabled while the entry is there; not found without an autostart folder.
    Status status() override;
    std::optional<std::string> registerItem() override;
    std::optional<std::string> unregisterItem() override;
    /// Opens the autostart folder, made first when missing.
    void openSettings() override;

private:
    std::optional<std::filesystem::path> folder_;
    std::string program_;
    platform::ProcessRunner& runner_;
};

} // namespace kestrova
