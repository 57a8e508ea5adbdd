#pragma once

// Unsubscribe & Block's questions to Mail through its own script: who sent the selected messages,
// which addresses are the user's, and whom of some senders the user has written to. One object per
// run of the Command: its script compiles on the first call and serves every later one. Every call
// blocks the calling thread until Mail answers; only the actions queue makes them.

#include "core/commands/UnsubscribeBlock.hpp"
#include "platform/automation/AppleScript.hpp"
#include "platform/automation/ScriptObject.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kestrova {

class UnsubscribeBlockScript {
public:
    /// Why a call gave no answer.
    enum class [[nodiscard]] Failure{
        /// The user has not allowed the program to control Mail, or has not been asked yet.
        automationDenied,
        mailNotRunning,
        /// Any other error, an answer of the wrong shape, a script that could not be made or compiled.
        failed,
        /// Mail did not answer within the handler's time-out.
        timedOut,
    };

    /// What `readSelection` answers.
    struct Selection {
        /// One per selected message whose sender came back as text, numbered by its place among all.
        std::vector<UnsubscribeBlock::SelectedMessage> messages{};
        /// Every address of every account in Mail, as Mail gave them.
        std::vector<std::string> ownAddresses{};
        /// The mailboxes selected in the front viewer's sidebar.
        std::int32_t mailboxesShown = 0;
        bool operator==(const Selection&) const = default;
    };

    template <typename Answer> using Result = std::variant<Answer, Failure>;

    /// The script's text; nothing from Mail or the user is ever in it.
    static const std::string& source();

    /// `scripts` must outlive the object.
    explicit UnsubscribeBlockScript(platform::AppleScript& scripts);

    [[nodiscard]] Result<Selection> readSelection();
    /// The lower-cased addresses among `addresses` that the user has written to in two years.
    [[nodiscard]] Result<std::set<std::string>> correspondents(const std::vector<std::string>& addresses);
    /// The sender texts of Mail's selection now, in selection order.
    [[nodiscard]] Result<std::vector<std::string>> selectedSenders();

    // Mail's answers decoded; they come from other people's mail, so anything may arrive.

    /// The three items `readSelection` returns; nothing unless the answer has that shape.
    static std::optional<Selection> selection(const platform::AppleEventDescriptor& answer);
    /// The texts of a text or a list, nested lists flattened; nothing else counts.
    static std::vector<std::string> texts(const platform::AppleEventDescriptor& answer);
    /// The failure a script error stands for.
    static Failure failure(const platform::AppleScriptError& error);

private:
    [[nodiscard]] Result<platform::AppleEventDescriptor> call(std::string_view handler,
                                                              platform::AppleEventDescriptor::List arguments);

    std::unique_ptr<platform::ScriptObject> script_;
    bool compiled_ = false;
};

} // namespace kestrova
