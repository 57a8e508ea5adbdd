#pragma once

#include "app/ports/DistributedNotificationCenter.hpp"
#include "platform/log/SystemLog.hpp"

#include <QLocalServer>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <vector>

namespace kestrova::ui {

/// Notifications between the user's processes over local sockets: each observing process listens
/// on one socket per notification name, in a folder named after the notification in the user's
/// runtime folder, and a posting connects to every socket there and writes the name and texts. A
/// connection that writes anything but a message of the socket's name is dropped; sockets nobody listens on
/// any more are passed over. Main thread only; handlers run on the main thread's event loop.
class LocalNotificationCenter final : public DistributedNotificationCenter {
public:
    /// `log` hears when a name cannot be observed.
    LocalNotificationCenter(std::filesystem::path folder, std::int32_t ownPid,
                            std::shared_ptr<platform::SystemLog> log);
    ~LocalNotificationCenter() override;
    LocalNotificationCenter(const LocalNotificationCenter&) = delete;
    LocalNotificationCenter& operator=(const LocalNotificationCenter&) = delete;

    void post(const std::string& name, const std::vector<std::string>& texts) override;
    void observe(const std::string& name, Handler handler) override;

private:
    struct Observed {
        std::unique_ptr<QLocalServer> server;
        std::vector<Handler> handlers;
    };

    bool listen(const std::string& name, Observed& observed);
    void accept(const std::string& name, QLocalSocket& socket);
    void deliver(const std::string& name, const std::vector<std::string>& texts);

    std::filesystem::path folder_;
    std::int32_t ownPid_;
    std::shared_ptr<platform::SystemLog> log_;
    std::map<std::string, Observed> observed_;
};

} // namespace kestrova::ui
