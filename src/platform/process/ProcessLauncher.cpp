/*
 * Starts the program inside a bundle folder and reports, on the calling thread and before
 * returning, whether the start worked.
 */
#include "platform/process/ProcessLauncher.hpp"

#include "platform/process/ArgumentVector.hpp"

#include <filesystem>
#include <spawn.h>
#include <system_error>

extern char** environ;

namespace kestrova::platform {

void LinuxProcessLauncher::openNewInstance(const std::string& bundle,
                                           const std::vector<std::string>& arguments, Completion completion) {
    const std::string program = (std::filesystem::path(bundle) / programName).string();
    // These pointers borrow from `program` and `arguments`, which both live past the spawn.
    std::vector<char*> argv = argumentVector(program, arguments);
    pid_t child = 0;
    // The new copy is not waited for: this process quits once it has started.
    if (const int error = posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ);
        error != 0) {
        // posix_spawn returns its error number instead of setting `errno`, so the message is made
        // from that value.
        completion(std::error_code(error, std::generic_category()).message());
        return;
    }
    completion(std::nullopt);
}

} // namespace kestrova::platform
