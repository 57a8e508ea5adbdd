#pragma once

// The process-runner port: starts a program by its path with an argument vector, never through
// a shell, so no argument is ever read as a command, and waits for it to end.

#include <optional>
#include <string>
#include <vector>

namespace kestrova::platform {

/// How one run ended: the program's exit status, or nothing when it could not be started.
struct ProcessExit {
    /// The exit status; a program ended by a signal answers 128 plus the signal's number.
    int status = 0;
    bool operator==(const ProcessExit&) const = default;
};

class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;

    /// Runs the program at the absolute path `program` with `arguments` (not counting the
    /// program's own name), its standard output and standard error going to the null device, and
    /// blocks until it exits. Nothing when it could not be started.
    virtual std::optional<ProcessExit> run(const std::string& program,
                                           const std::vector<std::string>& arguments) = 0;
};

/// This machine's processes, started with posix_spawn.
class LinuxProcessRunner final : public ProcessRunner {
public:
    std::optional<ProcessExit> run(const std::string& program,
                                   const std::vector<std::string>& arguments) override;
};

} // namespace kestrova::platform
