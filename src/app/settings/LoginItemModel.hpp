#pragma once

// The Start at login switch of the first pane: the login item's state as the system last reported
// it, and why the last change failed. Main thread only.

#include "app/settings/LoginItem.hpp"
#include "platform/log/SystemLog.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kestrova {

class LoginItemModel {
    struct Passkey {};

public:
    /// The published properties, in declaration order.
    enum class Property { loginItemStatus, loginItemMessage };
    /// Told which property is about to change, before the new value is stored, and only when it
    /// changes.
    using Observer = std::function<void(Property)>;

    /// `item` and `systemLog` must outlive the model.
    static std::shared_ptr<LoginItemModel> make(LoginItem& item, platform::SystemLog& systemLog);
    LoginItemModel(Passkey, LoginItem& item, platform::SystemLog& systemLog);
    LoginItemModel(const LoginItemModel&) = delete;
    LoginItemModel& operator=(const LoginItemModel&) = delete;

    void setObserver(Observer observer) { observer_ = std::move(observer); }

    LoginItem::Status loginItemStatus() const { return loginItemStatus_; }
    const std::optional<std::string>& loginItemMessage() const { return loginItemMessage_; }

    /// Re-reads the item's state.
    void refresh();
    /// A login item waiting for approval counts as on.
    bool startsAtLogin() const;
    void setStartsAtLogin(bool on);
    /// Shows the user where login items are managed.
    void openLoginItems() { item_.openSettings(); }

private:
    LoginItem& item_;
    platform::SystemLog& systemLog_;
    Observer observer_;

    LoginItem::Status loginItemStatus_;
    std::optional<std::string> loginItemMessage_;
};

} // namespace kestrova
