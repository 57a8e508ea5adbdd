#include "ui/ports/RegisteredApplications.hpp"

#include "app/ports/ProcessStat.hpp"
#include "platform/files/FileIO.hpp"
#include "platform/files/FileSource.hpp"
#include "ui/ports/RuntimeFolder.hpp"

#include <algorithm>
#include <fmt/format.h>

namespace kestrova::ui {

namespace {

using ApplicationRegistration::Registration;

constexpr std::string_view extension = ".json";
/// A stat line is a short name and numbers.
constexpr std::size_t maxStatSize = 4096;
/// What the system adds to the name of a program file that was replaced or removed while it ran.
constexpr std::string_view deletedSuffix = " (deleted)";

std::filesystem::path processFolder(std::int32_t pid) {
    return std::filesystem::path("/proc") / std::to_string(pid);
}

/// Whether `registration` names a process that runs now. A process that ended is gone, even while
/// its parent has not reaped it. One that records what tells its process apart must name that very
/// process, not a later one given the same id. One written before that was recorded is taken only
/// when the process runs a program file in the registered bundle: an unrelated process that
/// reused the id fails that, while an older copy still running passes it and keeps its place.
bool isRunning(const Registration& registration) {
    const auto process = RegisteredApplications::processOf(registration.application.pid);
    if (!process) {
        return false;
    }
    if (registration.process) {
        return *registration.process == *process;
    }
    const std::string& bundle = registration.application.bundleLocation;
    std::error_code error;
    return !bundle.empty() && std::filesystem::equivalent(
                                  std::filesystem::path(process->executable).parent_path(), bundle, error);
}

} // namespace

RegisteredApplications::RegisteredApplications(std::filesystem::path folder)
    : folder_(std::filesystem::absolute(folder)) {}

RegisteredApplications::~RegisteredApplications() {
    if (self_) {
        std::error_code ignored;
        std::filesystem::remove(fileOf(self_->pid), ignored);
    }
}

std::optional<ApplicationRegistration::Process> RegisteredApplications::processOf(std::int32_t pid) {
    const auto line = platform::FileIO::readWhole(processFolder(pid) / "stat", maxStatSize);
    const auto status = line ? ProcessStat::read(*line) : std::nullopt;
    if (!status || status->hasEnded()) {
        return std::nullopt;
    }
    // Another user's process, whose program file this user cannot see, is never a copy of ours.
    std::error_code error;
    std::string executable = std::filesystem::read_symlink(processFolder(pid) / "exe", error).string();
    if (error) {
        return std::nullopt;
    }
    if (executable.ends_with(deletedSuffix)) {
        executable.resize(executable.size() - deletedSuffix.size());
    }
    return ApplicationRegistration::Process{status->startTime, std::move(executable)};
}

std::filesystem::path RegisteredApplications::fileOf(std::int32_t pid) const {
    return folder_ / fmt::format("{}{}", pid, extension);
}

bool RegisteredApplications::registerSelf(const platform::RunningApplication& self) {
    // Kept even when the file cannot be written now, so that it is written again later.
    self_ = self;
    return RuntimeFolder::make(folder_) &&
           !platform::FileIO::replaceAtomically(fileOf(self.pid),
                                                ApplicationRegistration::encode({self, processOf(self.pid)}));
}

bool RegisteredApplications::keepRegistered() {
    std::error_code error;
    return self_ && (std::filesystem::exists(fileOf(self_->pid), error) || registerSelf(*self_));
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
        const auto registration = bytes ? ApplicationRegistration::read(*bytes) : std::nullopt;
        if (registration && path == fileOf(registration->application.pid) &&
            registration->application.bundleIdentifier == bundleIdentifier && isRunning(*registration)) {
            found.push_back(registration->application);
        }
    }
    std::sort(found.begin(), found.end(),
              [](const auto& left, const auto& right) { return left.pid < right.pid; });
    return found;
}

} // namespace kestrova::ui
