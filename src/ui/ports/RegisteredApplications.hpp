#pragma once

#include "app/ports/ApplicationRegistration.hpp"
#include "app/ports/RunningApplications.hpp"

#include <filesystem>
#include <optional>

namespace kestrova::ui {

/// The running copies of the program as they register themselves: one file per process in a
/// folder of the user's runtime folder, named after its process id, with what tells that process
/// apart from a later one given its id (its start time and program file, as the system's process
/// folder tells them). Registrations that are damaged, name another process than their file, or
/// belong to a process that has ended (a zombie among them) or is not the one they recorded are
/// passed over, never removed: the process given that id may be a new copy writing its own in the
/// same moment. Copies are listed by process id.
class RegisteredApplications final : public RunningApplications {
public:
    explicit RegisteredApplications(std::filesystem::path folder);
    /// Removes this process's registration.
    ~RegisteredApplications() override;
    RegisteredApplications(const RegisteredApplications&) = delete;
    RegisteredApplications& operator=(const RegisteredApplications&) = delete;

    /// Registers this process as `self` until this object goes; false when it cannot be written
    /// now.
    bool registerSelf(const platform::RunningApplication& self);
    /// Registers this process again when its registration is gone (its folder was removed), so
    /// that a later start finds it; false when there is none to keep or it cannot be written.
    bool keepRegistered();

    std::vector<platform::RunningApplication> running(const std::string& bundleIdentifier) override;

    /// What tells the process with `pid` apart; nothing when there is none, it has ended, or it
    /// is not this user's.
    static std::optional<ApplicationRegistration::Process> processOf(std::int32_t pid);

private:
    std::filesystem::path fileOf(std::int32_t pid) const;

    std::filesystem::path folder_;
    /// This process, once it registered.
    std::optional<platform::RunningApplication> self_;
};

} // namespace kestrova::ui
