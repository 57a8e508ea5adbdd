#include "ui/desktop/DisplayChoice.hpp"

#include "platform/files/UserFolder.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <iterator>
#include <memory>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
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

std::string xReason(const DisplayChoice::Facts& facts) {
    return facts.x ? fmt::format("DISPLAY \"{}\" names no X server that answers", *facts.x)
                   : "DISPLAY is not set";
}

std::string waylandReason(const DisplayChoice::Facts& facts) {
    return facts.wayland
               ? fmt::format("WAYLAND_DISPLAY \"{}\" names no Wayland socket that answers", *facts.wayland)
               : "WAYLAND_DISPLAY is not set";
}

bool xAnswers(const std::optional<std::string>& display) {
    if (!display) {
        return false;
    }
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(display->c_str(), nullptr), &xcb_disconnect);
    return xcb_connection_has_error(connection.get()) == 0;
}

/// As the Wayland client library finds the socket: a name in the runtime folder, "wayland-0"
/// when none is given, or a path.
bool waylandAnswers(const std::optional<std::string>& display,
                    const std::optional<std::string>& runtimeFolder) {
    const std::string name = display.value_or("wayland-0");
    if (!name.starts_with('/') && !runtimeFolder) {
        return false;
    }
    const std::string path = name.starts_with('/') ? name : *runtimeFolder + "/" + name;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) {
        return false;
    }
    std::copy(path.begin(), path.end(), address.sun_path);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket < 0) {
        return false;
    }
    const bool connected =
        ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(socket);
    return connected;
}

} // namespace

DisplayChoice DisplayChoice::decide(const Facts& facts) {
    if (facts.requested && !facts.requested->empty()) {
        const std::vector<std::string_view> platforms = platformsOf(*facts.requested);
        // A list that names no platform (";") is as one Qt does not know: no display is missing.
        if (platforms.empty()) {
            return {};
        }
        bool needsX = false;
        bool needsWayland = false;
        for (const std::string_view platform : platforms) {
            switch (kindOf(platform)) {
            case DisplayKind::none:
                return {};
            case DisplayKind::x:
                if (facts.xAnswers) {
                    return {};
                }
                needsX = true;
                break;
            case DisplayKind::wayland:
                if (facts.waylandAnswers) {
                    return {};
                }
                needsWayland = true;
                break;
            }
        }
        std::vector<std::string> reasons;
        if (needsX) {
            reasons.push_back(xReason(facts));
        }
        if (needsWayland) {
            reasons.push_back(waylandReason(facts));
        }
        return {.missing = fmt::format("no display was found for {} \"{}\": {}", facts.requestedBy,
                                       *facts.requested, fmt::join(reasons, ", "))};
    }
    // Qt's own choice may fall on either, whichever the session names; a display that answers
    // alone is the one it can start on.
    const bool wayland = facts.wayland && facts.waylandAnswers;
    if (facts.xAnswers && wayland) {
        return {};
    }
    if (facts.xAnswers) {
        return {.platform = "xcb"};
    }
    if (wayland) {
        return {.platform = "wayland"};
    }
    return {.missing = fmt::format("no display was found: {}, {}", xReason(facts), waylandReason(facts))};
}

DisplayChoice DisplayChoice::ofProcess(const std::vector<std::string>& arguments,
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
    if (const auto given = std::ranges::find(arguments, "-platform");
        given != arguments.end() && std::next(given) != arguments.end()) {
        facts.requested = *std::next(given);
        facts.requestedBy = "-platform";
    }
    const bool asksForADisplay =
        !facts.requested || std::ranges::any_of(platformsOf(*facts.requested), [](std::string_view platform) {
            return kindOf(platform) != DisplayKind::none;
        });
    if (asksForADisplay) {
        facts.xAnswers = xAnswers(facts.x);
        facts.waylandAnswers = waylandAnswers(facts.wayland, runtimeFolder);
    }
    return decide(facts);
}

} // namespace kestrova::ui
