/*
 * Keeps fixed sets of Accessibility role and subrole names for membership tests. Each set is built
 * on the first call of its function, and later calls return a reference to that same set, so
 * callers need not copy it.
 */
#include "engine/accessibility/AXRoleName.hpp"

namespace kestrova::AXRoleName {

const std::set<std::string>& textEntryRoles() {
    static const std::set<std::string> roles{"AXTextField", "AXTextArea", "AXComboBox"};
    return roles;
}

const std::set<std::string>& textEntrySubroles() {
    static const std::set<std::string> subroles{"AXSearchField", "AXSecureTextField"};
    return subroles;
}

const std::set<std::string>& modalWindowSubroles() {
    static const std::set<std::string> subroles{"AXDialog", "AXSystemDialog", "AXFloatingWindow"};
    return subroles;
}

const std::set<std::string>& menuRoles() {
    static const std::set<std::string> roles{"AXMenu", "AXMenuItem", "AXMenuBar", "AXMenuBarItem"};
    return roles;
}

} // namespace kestrova::AXRoleName
