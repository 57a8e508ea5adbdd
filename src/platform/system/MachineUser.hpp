#pragma once

// Which installation of the system and which of its users the program runs as: what ties this
// machine's sync id to the machine and user it was made for.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::platform {

class MachineUser {
public:
    virtual ~MachineUser() = default;

    /// The id the system gave this installation when it was set up; nothing when none can be read.
    virtual std::optional<std::string> machineID() const = 0;
    /// The id of the user the program runs as.
    virtual std::uint32_t userID() const = 0;
};

/// This machine: the id in `/etc/machine-id`, else in `/var/lib/dbus/machine-id`, and the real user id.
class LinuxMachineUser final : public MachineUser {
public:
    /// The files read in turn; one that holds no id (32 hexadecimal digits on a line) is passed over.
    explicit LinuxMachineUser(std::vector<std::filesystem::path> idFiles = {"/etc/machine-id",
                                                                            "/var/lib/dbus/machine-id"});

    std::optional<std::string> machineID() const override;
    std::uint32_t userID() const override;

private:
    std::vector<std::filesystem::path> idFiles_;
};

} // namespace kestrova::platform
