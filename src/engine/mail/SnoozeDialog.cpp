#include "engine/mail/SnoozeDialog.hpp"

#include "core/commands/CommandSpec.hpp"
#include "engine/mail/MailMenuBar.hpp"

#include <limits>

namespace kestrova::SnoozeDialog {
namespace {

constexpr float searchTimeout = 0.25f;

} // namespace

Availability availability(platform::Accessibility& ax, const platform::Clock& clock, const StringsOf& strings,
                          std::int32_t pid) {
    const std::optional<MailMenuItemSpec>& item = spec(Command::snooze).menuItem;
    if (!item) {
        return Availability::itemMissing;
    }
    const std::optional<MailStrings> mailStrings = strings(pid);
    if (!mailStrings || !(*mailStrings)[MailString::schedule]) {
        return Availability::stringsMissing;
    }
    const platform::AXElement app = ax.createApplication(pid);
    ax.setMessagingTimeout(app, searchTimeout);
    const MailMenuBar::Lookup lookup =
        MailMenuBar::find(ax, clock, *item, app, searchTimeout, std::numeric_limits<double>::infinity());
    if (std::holds_alternative<MailMenuBar::Failed>(lookup)) {
        return Availability::notResponding;
    }
    const auto* found = std::get_if<MailMenuBar::Found>(&lookup);
    if (!found) {
        return Availability::itemMissing;
    }
    return found->enabled == false ? Availability::itemDisabled : Availability::available;
}

} // namespace kestrova::SnoozeDialog
