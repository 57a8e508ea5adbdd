#pragma once

// Another program working on the same files: a forked child that runs `body` and is killed when
// the object goes. The child of a process with threads may only make system calls, so `body`
// must prepare nothing (no allocation, no locks) and use only what was made before the fork.

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrova {

class OtherProgram {
public:
    template <typename Body> explicit OtherProgram(const Body& body) : pid_(::fork()) {
        if (pid_ == 0) {
            body();
            ::_exit(0);
        }
    }
    ~OtherProgram() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    /// A program that has ended and is left unreaped, a zombie, until the object goes; nothing
    /// when it could not be made so. `whileRunning` is called with its id before it ends.
    template <typename WhileRunning>
    static std::unique_ptr<OtherProgram> unreaped(const WhileRunning& whileRunning) {
        int end[2];
        if (::pipe(end) != 0) {
            return nullptr;
        }
        auto program = std::make_unique<OtherProgram>([&] {
            ::close(end[1]);
            char byte = 0;
            // Until this process closes its end.
            [[maybe_unused]] const ssize_t ignored = ::read(end[0], &byte, 1);
        });
        ::close(end[0]);
        if (program->started()) {
            whileRunning(program->pid_);
        }
        ::close(end[1]);
        siginfo_t info{};
        const bool ended = program->started() &&
                           ::waitid(P_PID, static_cast<id_t>(program->pid_), &info, WEXITED | WNOWAIT) == 0;
        return ended ? std::move(program) : nullptr;
    }

    /// A program that holds the lock on `lockFile` until it is killed; nothing when it could not
    /// take it.
    static std::unique_ptr<OtherProgram> holdingLock(const std::filesystem::path& lockFile) {
        int ready[2];
        if (::pipe(ready) != 0) {
            return nullptr;
        }
        const char* path = lockFile.c_str();
        auto program = std::make_unique<OtherProgram>([&] {
            const int fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (fd >= 0 && ::flock(fd, LOCK_EX) == 0) {
                const char one = 1;
                [[maybe_unused]] const ssize_t ignored = ::write(ready[1], &one, 1);
            }
            while (true) {
                ::pause();
            }
        });
        ::close(ready[1]);
        char one = 0;
        const bool locked = program->started() && ::read(ready[0], &one, 1) == 1;
        ::close(ready[0]);
        return locked ? std::move(program) : nullptr;
    }

private:
    pid_t pid_;
};

} // namespace kestrova
