#pragma once

#include "app/ports/DistributedNotificationCenter.hpp"
#include "core/support/Duration.hpp"
#include "platform/log/SystemLog.hpp"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace kestrova::ui {

/// Notifications between the user's processes over local sockets: each observing process listens
/// on one socket per notification name, in a folder named after the notification in the user's
/// runtime folder, and a posting connects to every socket there and writes the name and texts; the
/// listener answers a message of its socket's name with one byte, so the poster knows it was
/// taken. A connection that writes anything but a message of the socket's name is dropped; sockets
/// nobody listens on any more are passed over. Any process of the user may connect, so a listener
/// holds few connections, each for a short while, and listens again when its socket stops working.
/// Where a socket's path would pass the system's limit, the name's sockets live in a folder of the
/// user's own with a short name in the temporary folder instead, which goes with its last socket; a
/// posting goes only to a socket folder of the user's alone. Main thread only; handlers run on the
/// main thread's event loop.
class LocalNotificationCenter final : public DistributedNotificationCenter {
public:
    struct Limits {
        /// A connection that has not delivered a whole message by then is closed.
        Duration wholeMessage = Duration::seconds(5);
        /// The most connections a socket holds; a new one closes the oldest, so that connections
        /// held open cannot keep a posting out.
        std::size_t connections = 16;
        /// How often each socket is checked and listened on again when its server stopped (Qt's
        /// stops when it fails to accept, as when the process runs out of descriptors) or its file
        /// is gone.
        Duration check = Duration::seconds(2);
        /// How long a posting waits for each listener to answer; a listener in the middle of its
        /// launch answers once that is through.
        Duration answer = Duration::seconds(5);
    };

    /// `log` hears when a name cannot be observed.
    LocalNotificationCenter(std::filesystem::path folder, std::int32_t ownPid,
                            std::shared_ptr<platform::SystemLog> log, Limits limits);
    LocalNotificationCenter(std::filesystem::path folder, std::int32_t ownPid,
                            std::shared_ptr<platform::SystemLog> log)
        : LocalNotificationCenter(std::move(folder), ownPid, std::move(log), Limits{}) {}
    ~LocalNotificationCenter() override;
    LocalNotificationCenter(const LocalNotificationCenter&) = delete;
    LocalNotificationCenter& operator=(const LocalNotificationCenter&) = delete;

    bool post(const std::string& name, const std::vector<std::string>& texts) override;
    void observe(const std::string& name, Handler handler) override;
    /// Listens for `name` from now on, before anyone observes it: what arrives is taken and held
    /// until a handler observes the name, and reaches it on the event loop's next turn.
    void hold(const std::string& name);

    /// The folder where the sockets of `name` live below `folder`: `folder / name`, or, when a
    /// socket's path there would be too long for the system, a folder of the user's in the
    /// temporary folder named after a digest of that path, or the one a link at `folder / name`
    /// names where another user had taken that name.
    static std::filesystem::path socketFolder(const std::filesystem::path& folder, const std::string& name);

    /// Removes from the short socket folders of `names` below `folder` the sockets nobody listens
    /// on any more, which ended processes left, and the folders that this empties. Only while no
    /// process listens below `folder`: a listen binds in a hidden folder there first. The short
    /// folders of other folders, which copies with other runtime folders may be listening in, stay.
    static void removeLeftovers(const std::filesystem::path& folder, const std::vector<std::string>& names);

private:
    struct Observed {
        std::vector<Handler> handlers;
        /// What arrived before any handler observed the name, in order.
        std::vector<std::vector<std::string>> held;
        /// The connections still being read, the oldest first; closed ones turn null or
        /// unconnected.
        std::deque<QPointer<QLocalSocket>> connections;
        std::unique_ptr<QLocalServer> server;
        /// Whether the last attempt to listen failed, so that the log hears of a failure once.
        bool failing = false;
    };

    std::filesystem::path socketPath(const std::string& name) const;
    /// The observed name, listened on from now on.
    Observed& listened(const std::string& name);
    bool listen(const std::string& name, Observed& observed);
    /// Posts `message` to the socket at `path`; whether its listener answered that it took it.
    bool postTo(const std::filesystem::path& path, const std::string& message) const;
    /// Listens again on every socket that stopped working.
    void check();
    void accept(const std::string& name, Observed& observed, QLocalSocket& socket);
    void deliver(const std::string& name, const std::vector<std::string>& texts);

    std::filesystem::path folder_;
    std::int32_t ownPid_;
    std::shared_ptr<platform::SystemLog> log_;
    Limits limits_;
    std::map<std::string, Observed> observed_;
    /// The socket folders a posting refused, so that the log hears of each once.
    std::set<std::filesystem::path> refused_;
    QTimer checkTimer_;
};

} // namespace kestrova::ui
