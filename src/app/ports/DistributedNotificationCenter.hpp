#pragma once

// Notifications between processes of the same user: a name and nothing else, no object and no
// user information, delivered at once.

#include <functional>
#include <string>

namespace kestrova {

class DistributedNotificationCenter {
public:
    virtual ~DistributedNotificationCenter() = default;

    /// Posts `name` to every process that observes it, this one included.
    virtual void post(const std::string& name) = 0;
    /// Runs `handler` on the main thread for each posting of `name`, for the life of the centre.
    virtual void observe(const std::string& name, std::function<void()> handler) = 0;
};

} // namespace kestrova
