#include "ui/ports/LocalNotificationCenter.hpp"

#include "app/ports/NotificationMessage.hpp"
#include "ui/ports/RuntimeFolder.hpp"

#include <algorithm>
#include <fmt/format.h>

namespace kestrova::ui {

namespace {

/// How long a posting waits for each listener; a listener answers at once or is stuck.
constexpr int postMilliseconds = 500;

QString socketName(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

int milliseconds(Duration duration) {
    return static_cast<int>(duration.inSeconds() * 1000);
}

void close(QLocalSocket& socket) {
    socket.abort();
    socket.deleteLater();
}

} // namespace

LocalNotificationCenter::LocalNotificationCenter(std::filesystem::path folder, std::int32_t ownPid,
                                                 std::shared_ptr<platform::SystemLog> log, Limits limits)
    : folder_(std::move(folder)), ownPid_(ownPid), log_(std::move(log)), limits_(limits) {
    QObject::connect(&checkTimer_, &QTimer::timeout, &checkTimer_, [this] { check(); });
}

LocalNotificationCenter::~LocalNotificationCenter() = default;

void LocalNotificationCenter::post(const std::string& name, const std::vector<std::string>& texts) {
    const NotificationMessage::Message posted{name, texts};
    if (!NotificationMessage::isValid(posted)) {
        return;
    }
    const std::string message = NotificationMessage::encode(posted);
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder_ / name, error);
         !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        QLocalSocket socket;
        socket.connectToServer(socketName(entry->path()));
        if (!socket.waitForConnected(postMilliseconds)) {
            continue;
        }
        socket.write(message.data(), static_cast<qint64>(message.size()));
        socket.waitForBytesWritten(postMilliseconds);
        socket.disconnectFromServer();
    }
}

void LocalNotificationCenter::observe(const std::string& name, Handler handler) {
    if (!NotificationMessage::isValidName(name)) {
        log_->write(fmt::format("Kestrova cannot listen for the notification {}: not a name", name));
        return;
    }
    Observed& observed = observed_[name];
    observed.handlers.push_back(std::move(handler));
    if (!observed.server) {
        listen(name, observed);
        checkTimer_.start(milliseconds(limits_.check));
    }
}

std::filesystem::path LocalNotificationCenter::socketPath(const std::string& name) const {
    return folder_ / name / std::to_string(ownPid_);
}

bool LocalNotificationCenter::listen(const std::string& name, Observed& observed) {
    const std::filesystem::path path = socketPath(name);
    // The server that stopped goes first, with the connections it held.
    observed.server.reset();
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by an ended process that had this id would keep the name taken.
    QLocalServer::removeServer(socketName(path));
    if (!RuntimeFolder::make(path.parent_path()) || !server->listen(socketName(path))) {
        if (!observed.failing) {
            log_->write(fmt::format("Kestrova cannot listen for the notification {} at {}: {}", name,
                                    path.string(), server->errorString().toStdString()));
        }
        observed.failing = true;
        return false;
    }
    QObject::connect(server.get(), &QLocalServer::newConnection, server.get(),
                     [this, name, &observed, raw = server.get()] {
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
            log_->write(
                fmt::format("Kestrova's socket for the notification {} is gone from {}; listening again",
                            name, path.string()));
            listen(name, observed);
        }
    }
}

void LocalNotificationCenter::accept(const std::string& name, Observed& observed, QLocalSocket& socket) {
    std::erase_if(observed.connections, [](const QPointer<QLocalSocket>& held) {
        return held.isNull() || held->state() == QLocalSocket::UnconnectedState;
    });
    while (observed.connections.size() >= limits_.connections) {
        close(*observed.connections.front());
        observed.connections.pop_front();
    }
    observed.connections.emplace_back(&socket);
    QTimer::singleShot(milliseconds(limits_.wholeMessage), &socket, [&socket] { close(socket); });
    QObject::connect(&socket, &QLocalSocket::disconnected, &socket, &QObject::deleteLater);
    const auto read = [this, name, &socket, received = std::make_shared<std::string>()] {
        *received += socket.readAll().toStdString();
        const NotificationMessage::Reading reading = NotificationMessage::read(*received);
        if (std::holds_alternative<NotificationMessage::Incomplete>(reading)) {
            return;
        }
        const auto* posted = std::get_if<NotificationMessage::Message>(&reading);
        close(socket);
        if (posted != nullptr && posted->name == name) {
            deliver(name, posted->texts);
        }
    };
    QObject::connect(&socket, &QLocalSocket::readyRead, &socket, read);
    if (socket.bytesAvailable() > 0) {
        read();
    }
}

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
