#pragma once

// Unsubscribe & Block inside Mail: the Automation permission and the selection read by script,
// planned; then, sender by sender, one of their messages selected alone and Mail's context menu
// used to unsubscribe (answering Mail's alert) and to block; finally every row found for those
// senders selected and archived. One object per run, holding that run's script. Runs on the
// engine's actions queue and blocks it while Mail or the user answers.

#include "engine/mail/MailAccess.hpp"
#include "engine/mailengine/UnsubscribeBlockWork.hpp"
#include "engine/workflows/UnsubscribeBlockRoutines.hpp"
#include "engine/workflows/UnsubscribeBlockScript.hpp"
#include "platform/automation/AppleScript.hpp"
#include "platform/automation/AutomationPermissions.hpp"
#include "platform/workspace/Workspace.hpp"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

class MailUnsubscribeBlockWork final : public UnsubscribeBlockWork {
public:
    /// What the work reaches Mail and the system through; everything must outlive the work.
    struct Services {
        MailAccess access;
        platform::Workspace& workspace;
        platform::AutomationPermissions& permissions;
        platform::AppleScript& scripts;
    };

    /// A sender's rows tried, one at a time, for a selection of that sender alone.
    static constexpr std::size_t rowsTried = 5;
    /// How long Mail's alert has to show after Unsubscribe, and to go after its button.
    static constexpr Duration alertShowSpan = Duration::seconds(1.5);
    static constexpr Duration alertCloseSpan = Duration::seconds(1.0);
    /// The time given Mail after Block Sender before looking for a question it asks.
    static constexpr Duration afterBlock = Duration::seconds(0.4);

    explicit MailUnsubscribeBlockWork(Services services);

    [[nodiscard]] std::variant<Reading, ActionFailure> read() override;
    ActionResult perform(const std::vector<UnsubscribeBlock::SenderGroup>& groups, std::int32_t pid,
                         MailActions& actions, const std::function<bool()>& isCancelled) override;

    /// The result that ends the Command when the script could not read the selection.
    static ActionResult failure(UnsubscribeBlockScript::Failure failure);

private:
    /// Mail asks something the steps do not answer; the whole run ends.
    struct Stopped {};
    /// What one run of `perform` works with.
    struct Run {
        UnsubscribeBlockRoutines& routines;
        const std::optional<MailStrings>& strings;
        const platform::AXElement& app;
        const platform::AXElement& list;
        std::int32_t pid;
        const std::function<bool()>& isCancelled;
    };

    UnsubscribeBlock::SenderResult steps(const UnsubscribeBlock::Sender& sender,
                                         const std::vector<platform::AXElement>& rows, const Run& run);
    bool selectOneOf(const UnsubscribeBlock::Sender& sender, const std::vector<platform::AXElement>& rows,
                     const Run& run);
    /// Nothing when Mail refused the Unsubscribe item outright.
    std::optional<UnsubscribeBlock::UnsubscribeOutcome> unsubscribe(const Run& run);
    UnsubscribeBlock::BlockOutcome block(const Run& run);
    UnsubscribeBlock::UnsubscribeOutcome answerUnsubscribeAlert(const Run& run);
    ActionResult archive(const std::vector<UnsubscribeBlock::SenderGroup>& groups,
                         const std::map<std::string, std::vector<platform::AXElement>>& rows,
                         std::vector<UnsubscribeBlock::SenderResult> results, MailActions& actions,
                         const Run& run);

    Services services_;
    UnsubscribeBlockScript script_;
};

} // namespace kestrova
