#pragma once

// Whether this process may send Apple events to Mail. Keeps no state; any thread.

#include "core/diagnostics/PermissionState.hpp"
#include "platform/automation/AutomationPermissions.hpp"

#include <cstdint>

namespace kestrova::AutomationPermission {

/// The state a status of the permission check stands for: anything but granted, refused or
/// undecided (such as Mail not running) is unknown.
PermissionState state(std::int32_t status);

/// The permission over Mail, without asking the user.
PermissionState mail(platform::AutomationPermissions& permissions);
/// The same, asking the user first when the question is undecided; blocks until the user answers.
PermissionState askMail(platform::AutomationPermissions& permissions);

} // namespace kestrova::AutomationPermission
