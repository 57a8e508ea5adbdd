/*
 * Carries named messages between processes of one user over local sockets. Each name has a folder,
 * and each listening process a socket in it named by its process id, so post() reaches listeners
 * by connecting to every entry there. On the receiving side listen() opens the server, accept()
 * gathers the bytes until a message is whole and acknowledges it, and deliver() runs the handlers.
 * Messages for a name that is held but not yet observed wait in its entry in observed_. A timer
 * runs check(), which reopens sockets that have failed or vanished.
 */
#include "ui/ports/LocalNotificationCenter.hpp"

#include "app/ports/NotificationMessage.hpp"
#include "platform/files/FileIO.hpp"
#include "platform/files/PrivateFolder.hpp"
#include "ui/ports/RuntimeFolder.hpp"

#include <QEventLoop>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fmt/format.h>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kestrova::ui {

namespace {

/// How long a posting waits for each listener to accept its connection; a listener accepts at
/// once or is stuck.
constexpr int connectMilliseconds = 500;
/// What a listener answers to a message it took.
constexpr char taken = '\x06';
/// The longest process id's digits, for the socket's name.
constexpr std::size_t pidDigits = 10;
QString socketName(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

int milliseconds(Duration duration) {
    return static_cast<int>(duration.inSeconds() * 1000);
}

/// Whether nobody listens on the socket at `path` any more: its process ended without closing it.
bool isRefused(const std::filesystem::path& path) {
    // A path too long for the address cannot be tested, so it is reported as not refused and its
    // socket is left alone. Other failures count the same way: only ECONNREFUSED proves that
    // nobody listens.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.string().size() >= sizeof(address.sun_path)) {
        return false;
    }
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    // Non-blocking, so that a listener with a full queue counts as one that listens.
    const platform::FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    return fd.isOpen() &&
           ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 &&
           errno == ECONNREFUSED;
}

// Deletion is put off to the event loop because this can run inside one of the socket's own
// signals.
void close(QLocalSocket& socket) {
    socket.abort();
    socket.deleteLater();
}

} // namespace

// The timer is only connected here; listened() starts it with the first name that needs a server.
LocalNotificationCenter::LocalNotificationCenter(std::filesystem::path folder, std::int32_t ownPid,
                                                 std::shared_ptr<platform::SystemLog> log, Limits limits)
    : folder_(std::move(folder)), ownPid_(ownPid), log_(std::move(log)), limits_(limits) {
    QObject::connect(&checkTimer_, &QTimer::timeout, &checkTimer_, [this] { check(); });
}

LocalNotificationCenter::~LocalNotificationCenter() {
    for (auto& [name, observed] : observed_) {
        // Closing the server removes its socket; a short folder goes with the last socket in it.
        observed.server.reset();
        if (socketFolder(folder_, name) != folder_ / name) {
            RuntimeFolder::removeShortFolder(folder_ / name);
        }
    }
}

// Only short folders are cleared, and only those private to this user. Sockets that still have a
// listener stay, so other running processes keep theirs.
void LocalNotificationCenter::removeLeftovers(const std::filesystem::path& folder,
                                              const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        const std::filesystem::path sockets = socketFolder(folder, name);
        if (sockets == folder / name || !RuntimeFolder::isPrivate(sockets)) {
            continue;
        }
        std::error_code unreadable;
        for (std::filesystem::directory_iterator socket(sockets, unreadable);
             !unreadable && socket != std::filesystem::directory_iterator(); socket.increment(unreadable)) {
            std::error_code gone;
            // Reads the entry itself, not what a link points to, so a link to a socket or a folder
            // is passed over.
            const std::filesystem::file_type type = socket->symlink_status(gone).type();
            if (type == std::filesystem::file_type::socket && isRefused(socket->path())) {
                ::unlink(socket->path().c_str());
            } else if (type == std::filesystem::file_type::directory &&
                       socket->path().filename().string().starts_with(".")) {
                // The hidden folder a listen binds in before it moves its socket into place, left by
                // a copy killed in between.
                std::filesystem::remove_all(socket->path(), gone);
            }
        }
        RuntimeFolder::removeShortFolder(folder / name);
    }
}

// True when at least one listener acknowledged the message. An invalid message, a missing folder
// or one that is not private gives false with nothing sent. Listeners are asked one after another,
// so their waits add up: three that never accept can cost 1.5 seconds.
bool LocalNotificationCenter::post(const std::string& name, const std::vector<std::string>& texts) {
    const NotificationMessage::Message posted{name, texts};
    if (!NotificationMessage::isValid(posted)) {
        return false;
    }
    const std::string message = NotificationMessage::encode(posted);
    const std::filesystem::path folder = socketFolder(folder_, name);
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(folder, error))) {
        return false;
    }
    // Someone else's folder, or one open to others, could hold anyone's socket, which would take
    // the request and answer that it did.
    if (!RuntimeFolder::isPrivate(folder)) {
        // insert() reports whether the folder is new to the set, so each refused folder is logged
        // once, not at every post.
        if (refused_.insert(folder).second) {
            log_->write(
                fmt::format("Kestrova posts no notification {}: {} is not a folder of this user's alone",
                            name, folder.string()));
        }
        return false;
    }
    bool tookIt = false;
    for (std::filesystem::directory_iterator entry(folder, error);
         !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        // postTo() stands first so that it runs for every entry. The other way round, the first
        // success would short-circuit the rest and later listeners would miss the message.
        tookIt = postTo(entry->path(), message) || tookIt;
    }
    return tookIt;
}

bool LocalNotificationCenter::postTo(const std::filesystem::path& path, const std::string& message) const {
    QLocalSocket socket;
    socket.connectToServer(socketName(path));
    if (!socket.waitForConnected(connectMilliseconds)) {
        return false;
    }
    socket.write(message.data(), static_cast<qint64>(message.size()));
    // The loop turns while it waits, so that a listener of this very process can answer too.
    QEventLoop waiting;
    // Three things end the wait: an answer, a closed connection or the time limit. All are
    // connected before the loop runs.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &waiting, &QEventLoop::quit);
    QObject::connect(&socket, &QLocalSocket::readyRead, &waiting, &QEventLoop::quit);
    QObject::connect(&socket, &QLocalSocket::disconnected, &waiting, &QEventLoop::quit);
    giveUp.start(milliseconds(limits_.answer));
    // The answer or the disconnection may have come already, and its signal would not come again;
    // entering the loop then would wait out the whole limit.
    if (socket.bytesAvailable() == 0 && socket.state() == QLocalSocket::ConnectedState) {
        // Clicks and keys stay queued meanwhile, so the user cannot set off other actions in the
        // middle of a post.
        waiting.exec(QEventLoop::ExcludeUserInputEvents);
    }
    char answer = 0;
    // A connection that closes without the acknowledging byte, or sends another one, counts as not
    // taken.
    const bool answered = socket.read(&answer, 1) == 1 && answer == taken;
    socket.abort();
    return answered;
}

void LocalNotificationCenter::observe(const std::string& name, Handler handler) {
    if (!NotificationMessage::isValidName(name)) {
        log_->write(fmt::format("Kestrova cannot listen for the notification {}: not a name", name));
        return;
    }
    Observed& observed = listened(name);
    observed.handlers.push_back(std::move(handler));
    if (!observed.held.empty()) {
        // Held messages are delivered from the event loop, after observe() has returned to its
        // caller. The exchange empties the queue before any handler runs, so a second observer's
        // timer finds nothing to repeat. With checkTimer_ as its context, the call is dropped if
        // this object is gone by then.
        QTimer::singleShot(0, &checkTimer_, [this, name] {
            for (const std::vector<std::string>& texts : std::exchange(observed_[name].held, {})) {
                deliver(name, texts);
            }
        });
    }
}

// Opens the socket without a handler, so that messages arriving before observe() are acknowledged
// and kept.
void LocalNotificationCenter::hold(const std::string& name) {
    if (!NotificationMessage::isValidName(name)) {
        log_->write(fmt::format("Kestrova cannot listen for the notification {}: not a name", name));
        return;
    }
    listened(name);
}

// Finds or creates the entry for a name and opens its server if it has none. The timer starts even
// when that failed, since check() is what tries again.
LocalNotificationCenter::Observed& LocalNotificationCenter::listened(const std::string& name) {
    Observed& observed = observed_[name];
    if (!observed.server) {
        listen(name, observed);
        checkTimer_.start(milliseconds(limits_.check));
    }
    return observed;
}

std::filesystem::path LocalNotificationCenter::socketFolder(const std::filesystem::path& folder,
                                                            const std::string& name) {
    const std::filesystem::path own = folder / name;
    // Leaves room for a slash, ten digits and the closing null. Where sun_path has 108 bytes, a
    // folder of 96 bytes passes (96 + 1 + 10 = 107) and one of 97 gets the short folder.
    if (own.string().size() + 1 + pidDigits < sizeof(sockaddr_un::sun_path)) {
        return own;
    }
    return RuntimeFolder::shortFolder(own);
}

// The process id lets several processes listen for one name side by side.
std::filesystem::path LocalNotificationCenter::socketPath(const std::string& name) const {
    return socketFolder(folder_, name) / std::to_string(ownPid_);
}

// Makes the folder, then binds the socket in it, and stores the server only once it listens. On
// failure the entry is left without one, which is how check() knows to retry.
bool LocalNotificationCenter::listen(const std::string& name, Observed& observed) {
    // The server that stopped goes first, with the connections it held.
    observed.server.reset();
    const std::filesystem::path own = folder_ / name;
    std::optional<std::string> failure;
    if (socketFolder(folder_, name) == own) {
        if (const std::error_code unmade = platform::PrivateFolder::make(own)) {
            failure =
                fmt::format("{} cannot be a folder of this user's alone: {}", own.string(), unmade.message());
        }
    } else {
        failure = RuntimeFolder::makeShortFolder(own);
    }
    const std::filesystem::path path = socketPath(name);
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!failure) {
        // A socket left by an ended process that had this id would keep the name taken.
        QLocalServer::removeServer(socketName(path));
        if (!server->listen(socketName(path))) {
            failure = server->errorString().toStdString();
        }
    }
    if (failure) {
        // A failure is logged when it begins, not at each retry; a success clears the flag, so a
        // later failure is logged again.
        if (!observed.failing) {
            log_->write(fmt::format("Kestrova cannot listen for the notification {} at {}: {}", name,
                                    path.string(), *failure));
        }
        observed.failing = true;
        return false;
    }
    // The callback keeps a reference to the map's entry, so the entry must stay at its address for
    // as long as the server lives.
    QObject::connect(server.get(), &QLocalServer::newConnection, server.get(),
                     [this, name, &observed, raw = server.get()] {
                         // One signal may stand for several waiting connections, so all of them
                         // are taken.
                         while (QLocalSocket* socket = raw->nextPendingConnection()) {
                             accept(name, observed, *socket);
                         }
                     });
    observed.server = std::move(server);
    observed.failing = false;
    return true;
}

void LocalNotificationCenter::check() {
    for (auto& [name, observed] : observed_) {
        if (!observed.server) {
            listen(name, observed);
            continue;
        }
        std::error_code error;
        const std::filesystem::path path = socketPath(name);
        if (!observed.server->isListening()) {
            log_->write(fmt::format("Kestrova's socket for the notification {} stopped ({}); listening again",
                                    name, observed.server->errorString().toStdString()));
            listen(name, observed);
        } else if (!std::filesystem::is_socket(path, error)) {
            // Posters find a listener by its file, so once that is deleted a server that still
            // listens can no longer be reached.
            log_->write(
                fmt::format("Kestrova's socket for the notification {} is gone from {}; listening again",
                            name, path.string()));
            listen(name, observed);
        }
    }
}

void LocalNotificationCenter::accept(const std::string& name, Observed& observed, QLocalSocket& socket) {
    // Finished connections are dropped first, so that they do not push out live ones.
    std::erase_if(observed.connections, [](const QPointer<QLocalSocket>& held) {
        return held.isNull() || held->state() == QLocalSocket::UnconnectedState;
    });
    // At the limit the oldest connection makes way: with a limit of 2 and two open, the first is
    // closed and the new one becomes the second.
    while (observed.connections.size() >= limits_.connections) {
        close(*observed.connections.front());
        observed.connections.pop_front();
    }
    observed.connections.emplace_back(&socket);
    // Ends a connection whose message does not become whole in time. The socket is the timer's
    // context, so one deleted earlier cancels it.
    QTimer::singleShot(milliseconds(limits_.wholeMessage), &socket, [&socket] { close(socket); });
    QObject::connect(&socket, &QLocalSocket::disconnected, &socket, &QObject::deleteLater);
    // A message may arrive in pieces. The buffer is shared because the callback is copied into the
    // connection below and also called directly, and both must add to the same bytes.
    const auto read = [this, name, &socket, received = std::make_shared<std::string>()] {
        *received += socket.readAll().toStdString();
        const NotificationMessage::Reading reading = NotificationMessage::read(*received);
        if (std::holds_alternative<NotificationMessage::Incomplete>(reading)) {
            return;
        }
        const auto* posted = std::get_if<NotificationMessage::Message>(&reading);
        // A malformed message, or one for another name than this socket's, is closed without an
        // answer, so the poster counts it as not taken.
        if (posted == nullptr || posted->name != name) {
            close(socket);
            return;
        }
        // The answer goes out before the connection closes.
        socket.write(&taken, 1);
        socket.flush();
        socket.disconnectFromServer();
        Observed& listening = observed_[name];
        // The message is acknowledged in either case; without a handler it waits for the first
        // observe().
        if (listening.handlers.empty()) {
            listening.held.push_back(posted->texts);
        } else {
            deliver(name, posted->texts);
        }
    };
    QObject::connect(&socket, &QLocalSocket::readyRead, &socket, read);
    // Bytes that came before the connection above was made raise no new signal, so they are read
    // here.
    if (socket.bytesAvailable() > 0) {
        read();
    }
}

// Handlers run in the order they were added. The list is copied because a handler that observes
// this same name adds to it, which could move the elements under the loop.
void LocalNotificationCenter::deliver(const std::string& name, const std::vector<std::string>& texts) {
    const auto found = observed_.find(name);
    if (found == observed_.end()) {
        return;
    }
    // A handler may observe more names.
    for (const Handler& handler : std::vector(found->second.handlers)) {
        handler(texts);
    }
}

} // namespace kestrova::ui
