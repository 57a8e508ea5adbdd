#pragma once

// Notifications between processes of the same user: a name and at most a few short texts (no
// object), delivered at once.

#include <functional>
#include <string>
#include <vector>

namespace kestrova {

class DistributedNotificationCenter {
public:
    using Handler = std::function<void(const std::vector<std::string>& texts)>;

    virtual ~DistributedNotificationCenter() = default;

    /// Posts `name` with `texts` to every process that observes it, this one included; a name or
    /// texts that cannot travel (`NotificationMessage::isValid`) post nothing. Whether a process
    /// took it.
    virtual bool post(const std::string& name, const std::vector<std::string>& texts) = 0;
    /// Runs `handler` with the texts on the main thread for each posting of `name`, for the life
    /// of the centre.
    virtual void observe(const std::string& name, Handler handler) = 0;
};

} // namespace kestrova
