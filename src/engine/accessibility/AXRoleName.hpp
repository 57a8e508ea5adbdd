#pragma once

#include <set>
#include <string>

namespace kestrova::AXRoleName {

/// Roles of fields that take typing.
const std::set<std::string>& textEntryRoles();
/// Subroles of search and secure fields.
const std::set<std::string>& textEntrySubroles();
/// Subroles of a dialog or floating window in front of a main window.
const std::set<std::string>& modalWindowSubroles();
/// Roles of menus and their items.
const std::set<std::string>& menuRoles();

} // namespace kestrova::AXRoleName
