#pragma once

// Whether the program starts when the user logs in.

#include <optional>
#include <string>

namespace kestrova {

class LoginItem {
public:
    enum class Status { enabled, notRegistered, requiresApproval, notFound };

    virtual ~LoginItem() = default;

    virtual Status status() = 0;
    /// Nothing on success, else the system's description of the failure.
    virtual std::optional<std::string> registerItem() = 0;
    virtual std::optional<std::string> unregisterItem() = 0;
    /// Shows the user where login items are managed.
    virtual void openSettings() = 0;
};

} // namespace kestrova
