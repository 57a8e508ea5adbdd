#include "ui/desktop/DisplayChoice.hpp"

#include "core/support/Text.hpp"
#include "platform/files/UserFolder.hpp"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <fmt/format.h>
#include <future>
#include <iterator>
#include <memory>
#include <mutex>
#include <poll.h>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <xcb/xcb.h>

namespace kestrova::ui {

namespace {

enum class DisplayKind { x, wayland, none };

/// The display a platform plugin's name (options after a colon left out) needs.
DisplayKind kindOf(std::string_view platform) {
    const std::string_view name = platform.substr(0, platform.find(':'));
    if (name == "xcb") {
        return DisplayKind::x;
    }
    return name.starts_with("wayland") ? DisplayKind::wayland : DisplayKind::none;
}

/// The platforms of a list as Qt takes it, tried in turn: "wayland;xcb".
std::vector<std::string_view> platformsOf(std::string_view list) {
    std::vector<std::string_view> names;
    while (!list.empty()) {
        const std::size_t end = std::min(list.find(';'), list.size());
        if (end > 0) {
            names.push_back(list.substr(0, end));
        }
        list.remove_prefix(std::min(end + 1, list.size()));
    }
    return names;
}

/// Values are cut here: a stale forwarded display or a pasted line may be long.
constexpr std::size_t shownScalars = 80;

std::string shownValue(std::string_view value) {
    return text::shownQuoted(value, shownScalars);
}

std::string xReason(const DisplayChoice::Facts& facts) {
    if (!facts.x) {
        return "DISPLAY is not set";
    }
    return facts.xReply == DisplayChoice::Reply::silent
               ? fmt::format("DISPLAY {} names an X server that did not answer in {:g} seconds",
                             shownValue(*facts.x), DisplayChoice::patienceSeconds)
               : fmt::format("DISPLAY {} names no X server that answers", shownValue(*facts.x));
}

std::string waylandReason(const DisplayChoice::Facts& facts) {
    if (!facts.wayland) {
        return "WAYLAND_DISPLAY is not set";
    }
    return facts.waylandReply == DisplayChoice::Reply::silent
               ? fmt::format("WAYLAND_DISPLAY {} names a Wayland socket that did not answer in {:g} seconds",
                             shownValue(*facts.wayland), DisplayChoice::patienceSeconds)
               : fmt::format("WAYLAND_DISPLAY {} names no Wayland socket that answers",
                             shownValue(*facts.wayland));
}

/// Qt matches platform names whatever their case.
bool knownPlatform(const DisplayChoice::Facts& facts, std::string_view name) {
    return facts.platforms.empty() || std::ranges::any_of(facts.platforms, [name](const std::string& known) {
               return std::ranges::equal(known, name, [](char left, char right) {
                   return std::tolower(static_cast<unsigned char>(left)) ==
                          std::tolower(static_cast<unsigned char>(right));
               });
           });
}

/// Where Qt reads its option `name` among `arguments`, given with one dash or two as Qt takes
/// either; the last one given counts.
std::vector<std::string>::const_iterator qtOption(const std::vector<std::string>& arguments,
                                                  std::string_view name) {
    auto found = arguments.end();
    for (auto argument = arguments.begin(); argument != arguments.end(); ++argument) {
        std::string_view given = *argument;
        given.remove_prefix(given.starts_with("--") ? 2 : given.starts_with('-') ? 1 : 0);
        if (argument->starts_with('-') && given == name) {
            found = argument;
        }
    }
    return found;
}

/// The platform names of the plugins in Qt's platform folders, read from each plugin's metadata
/// without loading it.
std::vector<std::string> installedPlatforms(const std::vector<std::string>& arguments) {
    // A folder given on the command line is Qt's to read.
    if (qtOption(arguments, "platformpluginpath") != arguments.end()) {
        return {};
    }
    QStringList folders;
    if (const QString given = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH"); !given.isEmpty()) {
        folders.push_back(given);
    }
    for (const QString& folder :
         qEnvironmentVariable("QT_PLUGIN_PATH").split(QDir::listSeparator(), Qt::SkipEmptyParts)) {
        folders.push_back(folder + QStringLiteral("/platforms"));
    }
    folders.push_back(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    std::vector<std::string> names;
    for (const QString& folder : folders) {
        for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files)) {
            const QJsonArray keys = QPluginLoader(file.absoluteFilePath())
                                        .metaData()
                                        .value(QStringLiteral("MetaData"))
                                        .toObject()
                                        .value(QStringLiteral("Keys"))
                                        .toArray();
            for (const QJsonValue& key : keys) {
                names.push_back(key.toString().toStdString());
            }
        }
    }
    std::ranges::sort(names);
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

using Clock = std::chrono::steady_clock;

/// A connection to the X server of `display`, made on a thread of its own, since the
/// connection's handshake blocks for as long as the server says nothing; a check given up on
/// leaves that thread to end with the process.
class XAttempt {
public:
    explicit XAttempt(const std::optional<std::string>& display) {
        if (!display) {
            return;
        }
        state_ = std::make_shared<State>();
        std::thread([state = state_, name = *display] {
            xcb_connection_t* connection = xcb_connect(name.c_str(), nullptr);
            const std::scoped_lock lock(state->mutex);
            if (state->abandoned) {
                xcb_disconnect(connection);
                return;
            }
            state->connection = connection;
            state->finished = true;
            state->done.notify_all();
        }).detach();
    }

    /// How the server answered by `deadline`, with the connection when it did.
    std::pair<DisplayChoice::Reply, std::shared_ptr<void>> reply(Clock::time_point deadline) {
        if (!state_) {
            return {DisplayChoice::Reply::none, nullptr};
        }
        std::unique_lock lock(state_->mutex);
        if (!state_->done.wait_until(lock, deadline, [&] { return state_->finished; })) {
            state_->abandoned = true;
            return {DisplayChoice::Reply::silent, nullptr};
        }
        std::shared_ptr<void> connection(
            state_->connection, [](void* held) { xcb_disconnect(static_cast<xcb_connection_t*>(held)); });
        return xcb_connection_has_error(state_->connection) == 0
                   ? std::pair(DisplayChoice::Reply::answers, connection)
                   : std::pair(DisplayChoice::Reply::none, nullptr);
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable done;
        xcb_connection_t* connection = nullptr;
        bool finished = false;
        bool abandoned = false;
    };
    std::shared_ptr<State> state_;
};

/// How long a local X server that answers takes at most: once the Wayland display has answered,
/// one that has not answered by then is the one that never will.
constexpr std::chrono::milliseconds localAnswer{250};

/// As the Wayland client library finds the socket: a name in the runtime folder, "wayland-0"
/// when none is given, or a path. A compositor answers a first request (the display's sync) at
/// once; a socket that only takes the connection is a compositor that hangs.
DisplayChoice::Reply waylandReply(const std::optional<std::string>& display,
                                  const std::optional<std::string>& runtimeFolder,
                                  Clock::time_point deadline) {
    const std::string name = display.value_or("wayland-0");
    if (!name.starts_with('/') && !runtimeFolder) {
        return DisplayChoice::Reply::none;
    }
    const std::string path = name.starts_with('/') ? name : *runtimeFolder + "/" + name;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) {
        return DisplayChoice::Reply::none;
    }
    std::copy(path.begin(), path.end(), address.sun_path);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0) {
        return DisplayChoice::Reply::none;
    }
    const std::unique_ptr<const int, void (*)(const int*)> closing(&socket,
                                                                   [](const int* held) { ::close(*held); });
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        // A full queue of connections not taken is a compositor that has stopped taking them.
        return errno == EAGAIN ? DisplayChoice::Reply::silent : DisplayChoice::Reply::none;
    }
    // wl_display (object 1) sync (request 0) of 12 bytes, with the new callback's id 2.
    const std::array<std::uint32_t, 3> sync{1, 12U << 16U, 2};
    if (::send(socket, sync.data(), sizeof(sync), MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof(sync))) {
        return DisplayChoice::Reply::none;
    }
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd waiting{.fd = socket, .events = POLLIN, .revents = 0};
        const int ready = ::poll(&waiting, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
        if (ready == 0) {
            return DisplayChoice::Reply::silent;
        }
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return DisplayChoice::Reply::none;
        }
        std::array<char, 64> answer{};
        return ::recv(socket, answer.data(), answer.size(), 0) > 0 ? DisplayChoice::Reply::answers
                                                                   : DisplayChoice::Reply::none;
    }
}

} // namespace

DisplayChoice DisplayChoice::decide(const Facts& facts) {
    if (facts.requested && !facts.requested->empty()) {
        const std::vector<std::string_view> platforms = platformsOf(*facts.requested);
        std::vector<std::string> reasons;
        if (platforms.empty()) {
            reasons.emplace_back("it names no platform");
        }
        bool needsX = false;
        bool needsWayland = false;
        for (const std::string_view platform : platforms) {
            const std::string_view name = platform.substr(0, platform.find(':'));
            if (!knownPlatform(facts, name)) {
                reasons.push_back(fmt::format("Qt has no platform {} (it has {})", shownValue(name),
                                              fmt::join(facts.platforms, ", ")));
                continue;
            }
            switch (kindOf(name)) {
            case DisplayKind::none:
                return {};
            case DisplayKind::x:
                if (facts.xReply == Reply::answers) {
                    return {};
                }
                needsX = true;
                break;
            case DisplayKind::wayland:
                if (facts.waylandReply == Reply::answers) {
                    return {};
                }
                needsWayland = true;
                break;
            }
        }
        const bool onlyDisplays = reasons.empty();
        if (needsX) {
            reasons.push_back(xReason(facts));
        }
        if (needsWayland) {
            reasons.push_back(waylandReason(facts));
        }
        return {.missing =
                    fmt::format("no {} was found for {} {}: {}", onlyDisplays ? "display" : "platform",
                                facts.requestedBy, shownValue(*facts.requested), fmt::join(reasons, ", "))};
    }
    // Qt's own choice may fall on either, whichever the session names; a display that answers
    // alone is the one it can start on.
    const bool x = facts.xReply == Reply::answers;
    const bool wayland = facts.wayland && facts.waylandReply == Reply::answers;
    if (x && wayland) {
        return {};
    }
    if (x) {
        return {.platform = "xcb"};
    }
    if (wayland) {
        return {.platform = "wayland"};
    }
    return {.missing = fmt::format("no display was found: {}, {}", xReason(facts), waylandReason(facts))};
}

CheckedDisplay DisplayChoice::ofProcess(const std::vector<std::string>& arguments,
                                        const std::optional<std::string>& runtimeFolder) {
    const auto environment = [](const char* name) -> std::optional<std::string> {
        const std::optional<std::string_view> value = platform::UserFolder::environment(name);
        return value ? std::optional<std::string>(*value) : std::nullopt;
    };
    Facts facts{.requested = environment("QT_QPA_PLATFORM"),
                .requestedBy = "QT_QPA_PLATFORM",
                .x = environment("DISPLAY"),
                .wayland = environment("WAYLAND_DISPLAY")};
    // Qt takes the argument over the variable.
    if (const auto given = qtOption(arguments, "platform");
        given != arguments.end() && std::next(given) != arguments.end()) {
        facts.requested = *std::next(given);
        facts.requestedBy = *given;
    }
    // Qt takes an empty name for none.
    if (facts.requested && facts.requested->empty()) {
        facts.requested.reset();
    }
    if (facts.requested) {
        facts.platforms = installedPlatforms(arguments);
    }
    const bool asksForADisplay =
        !facts.requested || std::ranges::any_of(platformsOf(*facts.requested), [](std::string_view platform) {
            return kindOf(platform) != DisplayKind::none;
        });
    std::shared_ptr<void> keptOpen;
    if (asksForADisplay) {
        // Both displays are checked at once, so that a start waits the patience once at most.
        const Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                              std::chrono::duration<double>(patienceSeconds));
        auto wayland = std::async(std::launch::async,
                                  [&] { return waylandReply(facts.wayland, runtimeFolder, deadline); });
        XAttempt x(facts.x);
        facts.waylandReply = wayland.get();
        // Once the Wayland display has answered, the X server is waited for only where the
        // choice hangs on it: not at all where it does not, a moment where Qt could start on
        // Wayland without it.
        Facts xAnswers = facts;
        xAnswers.xReply = Reply::answers;
        Facts xSilent = facts;
        xSilent.xReply = Reply::silent;
        const DisplayChoice withoutX = decide(xSilent);
        const Clock::time_point xDeadline =
            facts.waylandReply != Reply::answers || withoutX.missing ? deadline
            : decide(xAnswers) == withoutX                           ? Clock::now()
                                           : std::min(deadline, Clock::now() + localAnswer);
        std::tie(facts.xReply, keptOpen) = x.reply(xDeadline);
    }
    return {.choice = decide(facts), .keptOpen = std::move(keptOpen)};
}

} // namespace kestrova::ui
