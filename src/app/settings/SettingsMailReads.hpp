#pragma once

// What the Settings window reads of the Mail engine. Reads answer on the main thread, at once
// (before the call returns) when the process is not trusted or Mail is not running.

#include "core/keymap/LayoutFallback.hpp"
#include "core/mail/FlagColor.hpp"
#include "core/mail/MailboxEntry.hpp"
#include "core/reports/SelfCheck.hpp"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

class SettingsMailReads {
public:
    using Mailboxes = std::optional<std::vector<MailboxEntry>>;
    using FlagNames = std::optional<std::map<FlagColor, std::string>>;

    virtual ~SettingsMailReads() = default;

    virtual std::optional<SelfCheckReport> selfCheckReport() const = 0;
    virtual LayoutFallback keyboardLayout() const = 0;
    /// Where keyboard focus is, in a few words.
    virtual std::string currentContextLabel() = 0;
    /// The go-to mailboxes; none when untrusted or Mail is not running, empty when unreadable.
    virtual void readMailboxes(std::function<void(const Mailboxes&)> completion) = 0;
    /// Every mailbox of Mail's Move to menu; none and empty as `readMailboxes`.
    virtual void readFilingMailboxes(std::function<void(const Mailboxes&)> completion) = 0;
    virtual void readFlagNames(std::function<void(const FlagNames&)> completion) = 0;
};

} // namespace kestrova
