#pragma once

// Mail actions wired to the simulated platform, with a scripted port for the menu paths: a test
// scripts the port, or shows a simulated Mail for the paths that read Mail's elements directly.

#include "core/filing/QuickFile.hpp"
#include "core/settings/KestrovaSettings.hpp"
#include "engine/actions/MailActions.hpp"
#include "engine/actions/MailboxGoTo.hpp"
#include "engine/actions/SendAndArchiveWork.hpp"
#include "engine/mail/AXMailPort.hpp"
#include "engine/mail/MailLocalization.hpp"
#include "sim/ax/FakeAX.hpp"
#include "sim/events/FakeEventServices.hpp"
#include "sim/mail/MailEffects.hpp"
#include "sim/mail/MailKeys.hpp"
#include "sim/mail/MailLife.hpp"
#include "sim/mail/MailStringCatalog.hpp"
#include "sim/mail/MailWrites.hpp"
#include "sim/mail/SimulatedMail.hpp"
#include "sim/scheduler/SimScheduler.hpp"
#include "sim/workspace/FakeWorkspace.hpp"
#include "support/engine/ScriptedMailPort.hpp"

#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace kestrova {

/// Failures by reason and extras, successes by their case, so a failed comparison reads.
inline void PrintTo(const ActionResult& result, std::ostream* out) {
    if (result.failure) {
        const CommandFailure& failure = *result.failure;
        *out << "failed " << rawValue(failure.reason) << (failure.partial ? " partial" : "")
             << (failure.menuIdentifier ? " " + *failure.menuIdentifier : "")
             << (failure.toast ? " with toast" : "");
    } else {
        *out << (result.succeeded ? "succeeded" : "not succeeded") << " case "
             << result.success.value.index();
    }
    if (result.undoSteps) {
        *out << " undo " << *result.undoSteps;
    }
}

/// English strings of the Mail titles the actions compare with.
inline MailStrings englishMailStrings() {
    return MailStrings{"en",
                       {{MailString::archive, "Archive"},
                        {MailString::markRead, "Mark as Read"},
                        {MailString::markUnread, "Mark as Unread"},
                        {MailString::mute, "Mute"},
                        {MailString::unmute, "Unmute"},
                        {MailString::send, "Send"},
                        {MailString::allInboxes, "All Inboxes"},
                        {MailString::flagged, "Flagged"},
                        {MailString::allSent, "Sent"},
                        {MailString::allDrafts, "Drafts"},
                        {MailString::remindMe, "Remind Me"},
                        {MailString::archiveMailbox, "Archive"},
                        {MailString::favoritesSection, "Favorites"},
                        {MailString::smartMailboxesSection, "Smart Mailboxes"},
                        {MailString::inbox, "Inbox"}},
                       {}};
}

struct MailActionsRig {
    sim::SimScheduler scheduler;
    sim::FakeAX fake{scheduler};
    sim::FakeEventServices events{scheduler, scheduler.mainQueue()};
    sim::FakeWorkspace workspace;
    MailFocus focus{fake, scheduler};
    MailAdapterState adapter;
    MailAccess access{fake, scheduler, adapter,
                      MailAdapterState::Loading{[] { return sim::MailStringCatalog::tables(); },
                                                [this](std::int32_t pid, const MailStringTables& tables) {
                                                    return MailLocalization::calibrate(
                                                        fake, scheduler, pid, tables, Duration::seconds(0.5),
                                                        {"en"});
                                                }}};
    ComposeTies ties;
    SendAndArchiveWork workflows{access, focus};
    std::shared_ptr<ScriptedMailPort> port = std::make_shared<ScriptedMailPort>();
    /// Whether each Command reaches Mail through the scripted port or through Accessibility.
    bool scripted = true;
    MailActions actions{MailActions::Services{access, events, workspace, focus, ties, workflows},
                        [this](std::int32_t pid) -> std::shared_ptr<MailPort> {
                            if (scripted) {
                                return port;
                            }
                            return std::make_shared<AXMailPort>(access, pid, focus, ties);
                        }};
    /// The go-to on its own, for the reads the dispatcher does not hand out.
    MailboxGoTo mailboxGoTo{
        {.ax = fake, .clock = scheduler, .focus = focus, .navigation = actions.navigation()}};
    bool cancelled = false;
    MailActions::IsCancelled isCancelled = [this] { return cancelled; };

    // A simulated Mail, for the actions that read and drive Mail's elements themselves.
    std::optional<sim::SimulatedMail> mail;
    std::optional<sim::MailEffects> effects;
    std::optional<sim::MailWrites> writes;
    std::optional<sim::MailKeys> keys;
    std::optional<sim::MailLife> life;

    /// Shows `scenario` in front, answering at once.
    void show(const sim::MailScenario& scenario, sim::MailEffectTimes times = {},
              sim::MailWriteTimes writeTimes = {}) {
        life.reset();
        keys.reset();
        writes.reset();
        effects.reset();
        mail.emplace(fake, scenario);
        effects.emplace(*mail, fake, scheduler, scheduler, scenario.menuQuirks(), times);
        writes.emplace(*mail, fake, scheduler, writeTimes);
        keys.emplace(*mail, events, scheduler);
        life.emplace(*mail, workspace);
        life->activate();
        events.setFrontmost(mail->pid());
    }

    std::int32_t pid() const { return mail->pid(); }
    sim::MailState state() const { return mail->model().state(); }
    /// The node of the simulated element with `key` ("w1", "w1/list", "w1/row/<id>" …).
    sim::FakeAXNodeId node(const std::string& key) const { return mail->facade().node(key).value_or(0); }
    platform::AXElement element(const std::string& key) const { return fake.element(node(key)); }
    /// Lets Mail catch up with what was done to it.
    void settle(double seconds = 1.0) { scheduler.runUntil(scheduler.now() + seconds); }
};

} // namespace kestrova
