/*
 * Gives a flag colour its English name and its menu item.
 */
#include "core/mail/FlagColor.hpp"

#include <string>

namespace kestrova {

std::string_view name(FlagColor color) {
    // Indexed by the enumerator's value, so the names must stay in FlagColor's order.
    static constexpr std::array<std::string_view, caseCount<FlagColor>()> names{
        "Red", "Orange", "Yellow", "Green", "Blue", "Purple", "Gray",
    };
    return names[static_cast<std::size_t>(color)];
}

MailMenuItemSpec menuItem(FlagColor color) {
    return MailMenuItemSpec("Mail.menuBar.messageMenu.flag." + std::string(rawValue(color)),
                            "Mail.menuBar.messageMenu");
}

} // namespace kestrova
