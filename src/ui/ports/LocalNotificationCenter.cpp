#include "ui/ports/LocalNotificationCenter.hpp"

#include "app/ports/NotificationMessage.hpp"
#include "ui/ports/RuntimeFolder.hpp"

#include <QLocalSocket>
#include <fmt/format.h>

namespace kestrova::ui {

namespace {

/// How long a posting waits for each listener; a listener answers at once or is stuck.
constexpr int postMilliseconds = 500;

QString socketName(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

} // namespace

LocalNotificationCenter::LocalNotificationCenter(std::filesystem::path folder, std::int32_t ownPid,
                                                 std::shared_ptr<platform::SystemLog> log)
    : folder_(std::move(folder)), ownPid_(ownPid), log_(std::move(log)) {}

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
    Observed& observed = observed_[name];
    if (!observed.server && !listen(name, observed)) {
        observed_.erase(name);
        return;
    }
    observed.handlers.push_back(std::move(handler));
}

bool LocalNotificationCenter::listen(const std::string& name, Observed& observed) {
    const std::filesystem::path folder = folder_ / name;
    const std::filesystem::path path = folder / std::to_string(ownPid_);
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by an ended process that had this id would keep the name taken.
    QLocalServer::removeServer(socketName(path));
    if (!NotificationMessage::isValidName(name) || !RuntimeFolder::make(folder) ||
        !server->listen(socketName(path))) {
        log_->write(fmt::format("Kestrova cannot listen for the notification {} at {}: {}", name,
                                path.string(), server->errorString().toStdString()));
        return false;
    }
    QObject::connect(server.get(), &QLocalServer::newConnection, server.get(),
                     [this, name, raw = server.get()] {
                         while (QLocalSocket* socket = raw->nextPendingConnection()) {
                             accept(name, *socket);
                         }
                     });
    observed.server = std::move(server);
    return true;
}

void LocalNotificationCenter::accept(const std::string& name, QLocalSocket& socket) {
    QObject::connect(&socket, &QLocalSocket::disconnected, &socket, &QObject::deleteLater);
    const auto read = [this, name, &socket, received = std::make_shared<std::string>()] {
        *received += socket.readAll().toStdString();
        const NotificationMessage::Reading reading = NotificationMessage::read(*received);
        if (std::holds_alternative<NotificationMessage::Incomplete>(reading)) {
            return;
        }
        const auto* posted = std::get_if<NotificationMessage::Message>(&reading);
        socket.abort();
        socket.deleteLater();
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
