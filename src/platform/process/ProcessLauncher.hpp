#pragma once

// Starts an application as a new process that outlives this one, without waiting for it.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::platform {

class ProcessLauncher {
public:
    /// Told the error's description, or nothing when the new process started. May be called on
    /// any thread.
    using Completion = std::function<void(const std::optional<std::string>& error)>;

    virtual ~ProcessLauncher() = default;

    /// Opens the application bundle at `bundle` as a new instance, even when one runs, with
    /// `arguments`.
    virtual void openNewInstance(const std::string& bundle, const std::vector<std::string>& arguments,
                                 Completion completion) = 0;
};

/// Starts the program "kestrova" inside the bundle folder with posix_spawn.
class LinuxProcessLauncher final : public ProcessLauncher {
public:
    static constexpr const char* programName = "kestrova";

    void openNewInstance(const std::string& bundle, const std::vector<std::string>& arguments,
                         Completion completion) override;
};

} // namespace kestrova::platform
