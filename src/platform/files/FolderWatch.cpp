#include "platform/files/FolderWatch.hpp"

#include "platform/log/ExceptionText.hpp"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <fmt/format.h>
#include <functional>
#include <poll.h>
#include <set>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace kestrova::platform {
namespace {

// A writer either replaces an entry (moved to) or rewrites it in place (closed after writing); the
// folder itself may be removed or moved away.
constexpr std::uint32_t folderEvents =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// In the parent, the folder appearing or going away.
constexpr std::uint32_t parentEvents = IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_ONLYDIR;
// In a folder in the folder: its entries, also those linked into place whole (made), never through
// a link put in the folder's place. The folder's own removal or move is seen in the folder.
constexpr std::uint32_t subfolderEvents =
    IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_ONLYDIR | IN_DONT_FOLLOW;

std::string errnoText(int error) {
    return std::generic_category().message(error);
}

/// Whether a call failed for want of the process's means, which come back by themselves.
bool isShortage(int error) {
    return error == EMFILE || error == ENFILE || error == ENOMEM;
}

} // namespace

FolderWatch::FolderWatch(std::filesystem::path folder, std::string description, Handler handler,
                         Report report, Depth depth)
    : folder_(std::move(folder)), description_(std::move(description)), handler_(std::move(handler)),
      report_(std::move(report)), depth_(depth), inotifyFd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
      stopFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (!inotifyFd_.isOpen() || !stopFd_.isOpen()) {
        report_(fmt::format("Changes to {} by other programs are not noticed: the watch cannot be set up.",
                            description_));
        return;
    }
    // The parent tells when the folder is removed or made again, so that its watch can be renewed.
    parentWatch_ = ::inotify_add_watch(inotifyFd_.get(), folder_.parent_path().c_str(), parentEvents);
    watchFolder();
}

void FolderWatch::rescanLater() {
    if (!retry_.exchange(true) && stopFd_.isOpen()) {
        // Wakes the thread, which then waits the delay out.
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(stopFd_.get(), &one, sizeof one);
    }
}

void FolderWatch::start() {
    if (inotifyFd_.isOpen() && stopFd_.isOpen() && !thread_.joinable()) {
        thread_ = std::thread([this] { run(); });
    }
}

FolderWatch::~FolderWatch() {
    if (thread_.joinable()) {
        stopping_ = true;
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(stopFd_.get(), &one, sizeof one);
        thread_.join();
    }
}

void FolderWatch::watchFolder() {
    if (folderWatch_ >= 0) {
        ::inotify_rm_watch(inotifyFd_.get(), folderWatch_);
    }
    for (const auto& [watch, name] : subfolderWatches_) {
        ::inotify_rm_watch(inotifyFd_.get(), watch);
    }
    subfolderWatches_.clear();
    // A folder made in it is seen made, not written.
    const std::uint32_t events = depth_ == Depth::subfolderEntries ? folderEvents | IN_CREATE : folderEvents;
    folderWatch_ = ::inotify_add_watch(inotifyFd_.get(), folder_.c_str(), events);
    if (folderWatch_ < 0 && isShortage(errno)) {
        retry_ = true;
    }
    if (depth_ != Depth::subfolderEntries || folderWatch_ < 0) {
        return;
    }
    // After the folder's own watch, so that a folder made in between is seen made.
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder_, error), end; !error && entry != end;
         entry.increment(error)) {
        std::error_code typeError;
        if (entry->symlink_status(typeError).type() == std::filesystem::file_type::directory) {
            const int watch = ::inotify_add_watch(inotifyFd_.get(), entry->path().c_str(), subfolderEvents);
            if (watch >= 0) {
                subfolderWatches_[watch] = entry->path().filename().string();
            } else if (isShortage(errno)) {
                retry_ = true;
            }
        }
    }
    if (error && isShortage(error.value())) {
        retry_ = true;
    }
}

void FolderWatch::run() {
    std::array<pollfd, 2> watched{{{inotifyFd_.get(), POLLIN, 0}, {stopFd_.get(), POLLIN, 0}}};
    const auto retryMilliseconds = static_cast<int>(retryDelay.inSeconds() * 1000);
    while (true) {
        const int ready = ::poll(watched.data(), watched.size(), retry_ ? retryMilliseconds : -1);
        if (ready < 0) {
            const int error = errno;
            if (error == EINTR) {
                continue;
            }
            report_(fmt::format("Stopped noticing changes to {}: {}", description_, errnoText(error)));
            return;
        }
        if (watched[1].revents != 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const ssize_t ignored = ::read(stopFd_.get(), &count, sizeof count);
            // Woken to stop, or to wait for a retry.
            if (stopping_) {
                return;
            }
            continue;
        }
        if (ready == 0) {
            retry_ = false;
            guarded([this] {
                watchFolder();
                handler_({}, true);
            });
            continue;
        }
        if ((watched[0].revents & POLLIN) == 0) {
            report_(fmt::format("Stopped noticing changes to {}: the watch failed.", description_));
            return;
        }
        guarded([this] {
            std::vector<std::string> names;
            const bool rescan = readEvents(names);
            if (rescan || !names.empty()) {
                handler_(names, rescan);
            }
        });
    }
}

void FolderWatch::guarded(const std::function<void()>& work) {
    // Nothing thrown may end the thread (and with it the process): report it and keep watching.
    try {
        work();
    } catch (...) {
        report_(fmt::format("Noticing a change to {} failed: {}", description_,
                            exceptionText(std::current_exception())));
    }
}

bool FolderWatch::readEvents(std::vector<std::string>& names) {
    alignas(inotify_event) std::array<char, 4096> buffer{};
    const std::string folderName = folder_.filename().string();
    std::set<std::string> seen(names.begin(), names.end());
    bool rescan = false;
    while (true) {
        const ssize_t count = ::read(inotifyFd_.get(), buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        for (ssize_t offset = 0; offset < count;) {
            inotify_event event{};
            std::memcpy(&event, buffer.data() + offset, sizeof event);
            // The name is padded with NULs to the event's length.
            const std::string name(buffer.data() + offset + sizeof event,
                                   ::strnlen(buffer.data() + offset + sizeof event, event.len));
            offset += static_cast<ssize_t>(sizeof event + event.len);
            if ((event.mask & IN_Q_OVERFLOW) != 0) {
                // Events were lost: renew the watch and read everything.
                rescan = true;
            } else if (event.wd == folderWatch_) {
                rescan = rescan || (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0;
                if (depth_ == Depth::subfolderEntries && (event.mask & IN_ISDIR) != 0) {
                    // The folders to watch changed.
                    rescan = true;
                } else if ((event.mask & IN_CREATE) == 0 && !name.empty() && seen.insert(name).second) {
                    names.push_back(name);
                }
            } else if (const auto subfolder = subfolderWatches_.find(event.wd);
                       subfolder != subfolderWatches_.end()) {
                const std::string entry = subfolder->second + "/" + name;
                if (!name.empty() && seen.insert(entry).second) {
                    names.push_back(entry);
                }
            } else if (event.wd == parentWatch_) {
                rescan = rescan || name == folderName;
            }
        }
    }
    if (rescan) {
        watchFolder();
    }
    return rescan;
}

} // namespace kestrova::platform
