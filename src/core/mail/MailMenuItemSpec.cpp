/*
 * Splits the top menus into preferred and other indices to order a menu item search, and hashes a
 * spec from the same fields that equality compares.
 */
#include "core/mail/MailMenuItemSpec.hpp"

namespace kestrova {

std::vector<std::size_t>
MailMenuItemSpec::searchOrder(std::span<const std::optional<std::string>> topMenus) const {
    std::vector<std::size_t> first;
    std::vector<std::size_t> others;
    for (std::size_t index = 0; index < topMenus.size(); ++index) {
        (topMenus[index] == topMenu ? first : others).push_back(index);
    }
    // For menus A, B, C and `topMenu` B this gives 1, 0, 2, or just 1 when `mustBeInTopMenu` is
    // set.
    if (!mustBeInTopMenu) {
        first.insert(first.end(), others.begin(), others.end());
    }
    return first;
}

} // namespace kestrova

std::size_t
std::hash<kestrova::MailMenuItemSpec>::operator()(const kestrova::MailMenuItemSpec& spec) const noexcept {
    const std::hash<std::string_view> hashText;
    return (hashText(spec.identifier) * 31 + hashText(spec.topMenu)) * 31 + (spec.mustBeInTopMenu ? 1 : 0);
}
