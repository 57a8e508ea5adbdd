#include "app/settings/MailboxReadProblem.hpp"

#include <string_view>

namespace kestrova {

namespace {

constexpr std::string_view needsAccessibility = "Kestrova needs Accessibility to read Mail’s mailboxes.";
constexpr std::string_view mailNotRunning = "Open Mail, then choose again.";
constexpr std::string_view unreadable =
    "Couldn’t read Mail’s mailboxes. Show Mail’s sidebar, then try again.";

} // namespace

std::optional<std::string> mailboxReadProblem(const SettingsMailReads::Mailboxes& answer,
                                              bool accessibilityTrusted) {
    if (!answer) {
        return std::string(accessibilityTrusted ? mailNotRunning : needsAccessibility);
    }
    if (answer->empty()) {
        return std::string(unreadable);
    }
    return std::nullopt;
}

} // namespace kestrova
