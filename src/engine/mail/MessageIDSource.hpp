#pragma once

// The Message-IDs of Mail's selected messages, read by a fixed script, with the number of rows
// selected in the message list of Mail's focused window, read through Accessibility, so that
// message links can tell a whole conversation behind one row from several rows.

#include "core/links/MessageIDRead.hpp"
#include "engine/mail/MailFocus.hpp"
#include "platform/automation/AppleScript.hpp"
#include "platform/ax/Accessibility.hpp"
#include "platform/clock/Clock.hpp"
#include "platform/workspace/Workspace.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

struct [[nodiscard]] MessageSelectionRead {
    MessageIDRead read;
    /// Rows selected in the focused window's message list; absent when that could not be read.
    std::optional<int> selectedRowCount;
    bool operator==(const MessageSelectionRead&) const = default;
};

class MessageIDSource {
public:
    virtual ~MessageIDSource() = default;

    /// Blocks while Mail answers; never on the main thread.
    virtual MessageSelectionRead readSelection() = 0;
};

class AppleScriptMessageIDSource final : public MessageIDSource {
public:
    static constexpr std::string_view mailBundleIdentifier = "com.apple.mail";
    static constexpr Duration listSearchBudget = Duration::seconds(1.0);

    /// The script's text: fixed, with nothing from Mail or the user in it.
    static const std::string& source();

    /// Every reference must outlive the source.
    AppleScriptMessageIDSource(platform::Accessibility& ax, const platform::Clock& clock,
                               platform::Workspace& workspace, platform::AppleScript& scripts);

    MessageSelectionRead readSelection() override;

    /// The script's reply decoded: a list of lists, each with the Message-ID as text first and
    /// optionally the date received; anything else fails the whole read.
    static MessageIDRead read(const platform::AppleEventDescriptor& reply);

private:
    std::optional<int> selectedRowCount(std::int32_t pid);
    MessageIDRead runScript();

    platform::Accessibility& ax_;
    platform::Workspace& workspace_;
    platform::AppleScript& scripts_;
    MailFocus focus_;
};

} // namespace kestrova
