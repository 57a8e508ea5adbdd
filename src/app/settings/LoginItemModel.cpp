#include "app/settings/LoginItemModel.hpp"

#include "app/settings/ModelPublishing.hpp"

#include <string_view>

namespace kestrova {

namespace {

constexpr std::string_view loginItemLogLine = "Kestrova: could not change the login item: ";
constexpr std::string_view loginItemFailure =
    "Kestrova couldn’t change this. You can do it in System Settings ▸ General ▸ Login Items. (";

} // namespace

std::shared_ptr<LoginItemModel> LoginItemModel::make(LoginItem& item, platform::SystemLog& systemLog) {
    return std::make_shared<LoginItemModel>(Passkey{}, item, systemLog);
}

LoginItemModel::LoginItemModel(Passkey, LoginItem& item, platform::SystemLog& systemLog)
    : item_(item), systemLog_(systemLog), loginItemStatus_(item.status()) {}

void LoginItemModel::refresh() {
    publishChange(observer_, loginItemStatus_, item_.status(), Property::loginItemStatus);
}

bool LoginItemModel::startsAtLogin() const {
    return loginItemStatus_ == LoginItem::Status::enabled ||
           loginItemStatus_ == LoginItem::Status::requiresApproval;
}

void LoginItemModel::setStartsAtLogin(bool on) {
    publishChange(observer_, loginItemMessage_, std::optional<std::string>(), Property::loginItemMessage);
    const std::optional<std::string> failure = on ? item_.registerItem() : item_.unregisterItem();
    if (failure) {
        systemLog_.write(std::string(loginItemLogLine) + *failure);
        publishChange(observer_, loginItemMessage_,
                      std::optional(std::string(loginItemFailure) + *failure + ")"),
                      Property::loginItemMessage);
    } else if (on && item_.status() == LoginItem::Status::requiresApproval) {
        item_.openSettings();
    }
    publishChange(observer_, loginItemStatus_, item_.status(), Property::loginItemStatus);
}

} // namespace kestrova
