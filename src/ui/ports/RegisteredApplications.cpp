#include "ui/ports/RegisteredApplications.hpp"

#include "app/ports/ApplicationRegistration.hpp"
#include "platform/files/FileIO.hpp"
#include "platform/files/FileSource.hpp"
#include "ui/ports/RuntimeFolder.hpp"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fmt/format.h>

namespace kestrova::ui {

namespace {

constexpr std::string_view extension = ".json";

/// Whether a process with `pid` exists; one of another user's counts too.
bool isRunning(std::int32_t pid) {
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace

RegisteredApplications::RegisteredApplications(std::filesystem::path folder)
    : folder_(std::filesystem::absolute(folder)) {}

RegisteredApplications::~RegisteredApplications() {
    if (registered_) {
        std::error_code ignored;
        std::filesystem::remove(*registered_, ignored);
    }
}

std::filesystem::path RegisteredApplications::fileOf(std::int32_t pid) const {
    return folder_ / fmt::format("{}{}", pid, extension);
}

bool RegisteredApplications::registerSelf(const platform::RunningApplication& self) {
    const std::filesystem::path file = fileOf(self.pid);
    if (!RuntimeFolder::make(folder_) ||
        platform::FileIO::replaceAtomically(file, ApplicationRegistration::encode(self))) {
        return false;
    }
    registered_ = file;
    return true;
}

std::vector<platform::RunningApplication>
RegisteredApplications::running(const std::string& bundleIdentifier) {
    std::vector<platform::RunningApplication> found;
    const platform::RootedFileSource files;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder_, error);
         !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        const std::filesystem::path& path = entry->path();
        if (path.extension() != extension) {
            continue;
        }
        const auto bytes = files.read(path, ApplicationRegistration::maxSize);
        const auto application = bytes ? ApplicationRegistration::read(*bytes) : std::nullopt;
        if (application && path == fileOf(application->pid) &&
            application->bundleIdentifier == bundleIdentifier && isRunning(application->pid)) {
            found.push_back(*application);
        }
    }
    std::sort(found.begin(), found.end(),
              [](const auto& left, const auto& right) { return left.pid < right.pid; });
    return found;
}

} // namespace kestrova::ui
