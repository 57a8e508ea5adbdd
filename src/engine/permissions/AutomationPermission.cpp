/*
 * Asks the platform about Apple events to Mail and maps its status code to a PermissionState; both
 * public queries share one helper and differ only in whether the user may be asked.
 */
#include "engine/permissions/AutomationPermission.hpp"

#include "core/mail/MessageIdScript.hpp"

#include <string>

namespace kestrova::AutomationPermission {

namespace status = platform::AutomationStatus;

PermissionState state(std::int32_t code) {
    switch (code) {
    case status::granted:
        return PermissionState::granted;
    case status::denied:
        return PermissionState::denied;
    case status::undecided:
        return PermissionState::notDetermined;
    // Keeps a check that gave no verdict apart from a refusal.
    default:
        return PermissionState::unknown;
    }
}

namespace {

PermissionState determine(platform::AutomationPermissions& permissions, bool askUser) {
    return state(permissions.determine(std::string(MessageIdScript::mailBundleIdentifier), askUser));
}

} // namespace

PermissionState mail(platform::AutomationPermissions& permissions) {
    return determine(permissions, false);
}

PermissionState askMail(platform::AutomationPermissions& permissions) {
    return determine(permissions, true);
}

} // namespace kestrova::AutomationPermission
