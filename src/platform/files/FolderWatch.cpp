#include "platform/files/FolderWatch.hpp"

#include "platform/log/ExceptionText.hpp"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <fmt/format.h>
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

std::string errnoText(int error) {
    return std::generic_category().message(error);
}

} // namespace

FolderWatch::FolderWatch(std::filesystem::path folder, std::string description, Handler handler,
                         Report report)
    : folder_(std::move(folder)), description_(std::move(description)), handler_(std::move(handler)),
      report_(std::move(report)), inotifyFd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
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

void FolderWatch::start() {
    if (inotifyFd_.isOpen() && stopFd_.isOpen() && !thread_.joinable()) {
        thread_ = std::thread([this] { run(); });
    }
}

FolderWatch::~FolderWatch() {
    if (thread_.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t ignored = ::write(stopFd_.get(), &one, sizeof one);
        thread_.join();
    }
}

void FolderWatch::watchFolder() {
    if (folderWatch_ >= 0) {
        ::inotify_rm_watch(inotifyFd_.get(), folderWatch_);
    }
    folderWatch_ = ::inotify_add_watch(inotifyFd_.get(), folder_.c_str(), folderEvents);
}

void FolderWatch::run() {
    std::array<pollfd, 2> watched{{{inotifyFd_.get(), POLLIN, 0}, {stopFd_.get(), POLLIN, 0}}};
    while (true) {
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            const int error = errno;
            if (error == EINTR) {
                continue;
            }
            report_(fmt::format("Stopped noticing changes to {}: {}", description_, errnoText(error)));
            return;
        }
        if (watched[1].revents != 0) {
            return;
        }
        if ((watched[0].revents & POLLIN) == 0) {
            report_(fmt::format("Stopped noticing changes to {}: the watch failed.", description_));
            return;
        }
        // Nothing thrown may end the thread (and with it the process): report it and keep watching.
        try {
            std::vector<std::string> names;
            const bool rescan = readEvents(names);
            if (rescan || !names.empty()) {
                handler_(names, rescan);
            }
        } catch (...) {
            report_(fmt::format("Noticing a change to {} failed: {}", description_,
                                exceptionText(std::current_exception())));
        }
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
                if (!name.empty() && seen.insert(name).second) {
                    names.push_back(name);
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
