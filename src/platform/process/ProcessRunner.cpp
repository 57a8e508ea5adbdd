/*
 * Runs a program with its output discarded and blocks until it has ended. The file actions are
 * prepared first, then the child is spawned with them, and its wait status is turned into a single
 * number.
 */
#include "platform/process/ProcessRunner.hpp"

#include "platform/process/ArgumentVector.hpp"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace kestrova::platform {

namespace {

/// posix_spawn's file actions, destroyed on every path.
class FileActions {
public:
    FileActions() { valid_ = posix_spawn_file_actions_init(&actions_) == 0; }
    // A copy would destroy the same actions a second time.
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    ~FileActions() {
        if (valid_) {
            posix_spawn_file_actions_destroy(&actions_);
        }
    }

    /// Sends standard output and standard error to the null device.
    bool silenceOutput() {
        // The order matters: standard error duplicates whatever standard output is at that moment,
        // so the null device must be opened first.
        return valid_ &&
               posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) == 0 &&
               posix_spawn_file_actions_adddup2(&actions_, STDOUT_FILENO, STDERR_FILENO) == 0;
    }
    const posix_spawn_file_actions_t* get() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_{};
    bool valid_ = false;
};

std::optional<ProcessExit> waitFor(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        // A signal handled by this process can interrupt the wait while the child still runs, so
        // only `EINTR` tries again.
        if (errno != EINTR) {
            return std::nullopt;
        }
    }
    if (WIFEXITED(status)) {
        return ProcessExit{WEXITSTATUS(status)};
    }
    // Without `WUNTRACED` a child that has not exited was ended by a signal: signal 9 gives 137.
    return ProcessExit{128 + WTERMSIG(status)};
}

} // namespace

std::optional<ProcessExit> LinuxProcessRunner::run(const std::string& program,
                                                   const std::vector<std::string>& arguments) {
    // A relative path would be looked up from the working folder.
    if (program.empty() || program.front() != '/') {
        return std::nullopt;
    }
    FileActions actions;
    if (!actions.silenceOutput()) {
        return std::nullopt;
    }
    std::vector<char*> argv = argumentVector(program, arguments);
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), actions.get(), nullptr, argv.data(), environ) != 0) {
        return std::nullopt;
    }
    return waitFor(child);
}

} // namespace kestrova::platform
