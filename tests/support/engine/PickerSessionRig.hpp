#pragma once

// The Mail engine over the simulated Mail, the fake picker hub and the picker services: a scripted
// Remind Me sheet and a scripted compose window.
// Tests play the user through `pickers`.

#include "engine/mail/SnippetComposeWindow.hpp"
#include "engine/mail/SnoozeDialog.hpp"
#include "engine/mailengine/PickerServices.hpp"
#include "engine/mailengine/PickerSession.hpp"
#include "support/engine/MailEngineRig.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::fixtures {

/// Mail's Remind Me sheet as a script: answers `answer` after `takes` seconds of Mail's time.
class ScriptedSnooze final : public SnoozeDialog::Applying {
public:
    struct Call {
        std::optional<double> target;
        std::int32_t pid = 0;
        /// Seconds from the call to its deadline.
        double timeLeft = 0;
    };

    explicit ScriptedSnooze(platform::Clock& clock) : clock_(clock) {}

    SnoozeDialog::Outcome apply(std::optional<double> target, std::int32_t pid, const icu::Calendar&,
                                AbsoluteTime deadline) override {
        calls.push_back({target, pid, deadline.since(clock_.now()).inSeconds()});
        clock_.sleep(takes);
        return answer;
    }

    SnoozeDialog::Outcome answer = SnoozeDialog::Outcome::scheduled();
    double takes = 0.5;
    std::vector<Call> calls;

private:
    platform::Clock& clock_;
};

/// A compose window's answers, and the calls made of it in order.
struct ComposeScript {
    bool stillTheMessage = true;
    ComposeFill fill{};
    Substitutions substitutions{};
    bool bodyFocusable = true;
    std::optional<std::size_t> insertedAt = 5;
    bool subjectEmpty = true;
    bool subjectWritable = true;
    /// Runs as the fill is read, between the insertion's steps.
    std::function<void()> whileReadingFill = [] {};

    std::vector<std::string> calls{};
    std::optional<std::int32_t> pid{};
    std::optional<platform::AXElement> expected{};
};

class ScriptedComposeWindow final : public SnippetComposeWindow {
public:
    explicit ScriptedComposeWindow(ComposeScript& script) : script_(script) {}

    bool isStillTheMessage() override { return note("isStillTheMessage", script_.stillTheMessage); }
    ComposeFill readFill() override {
        script_.whileReadingFill();
        return note("readFill", script_.fill);
    }
    Substitutions substitutions() override { return note("substitutions", script_.substitutions); }
    bool focusBody() override { return note("focusBody", script_.bodyFocusable); }
    std::optional<std::size_t> insert(const std::string& text) override {
        return note("insert " + text, script_.insertedAt);
    }
    bool subjectIsEmpty() override { return note("subjectIsEmpty", script_.subjectEmpty); }
    bool writeSubject(const std::string& subject) override {
        return note("writeSubject " + subject, script_.subjectWritable);
    }
    bool placeCaret(std::size_t index) override { return note("placeCaret " + std::to_string(index), true); }

private:
    template <typename Answer> Answer note(std::string call, Answer answer) {
        script_.calls.push_back(std::move(call));
        return answer;
    }

    ComposeScript& script_;
};

struct PickerSessionRig {
    explicit PickerSessionRig(const sim::MailScenario& scenario = sim::MailScenario::defaultMail())
        : rig(scenario) {
        rig.engine->start();
        // The self-check that starting runs is over before the pickers are used.
        rig.scheduler.runUntilIdle();
        PickerServices services;
        services.snooze = snooze;
        services.composeWindow = [this](std::int32_t pid, std::optional<platform::AXElement> expected) {
            compose.pid = pid;
            compose.expected = std::move(expected);
            return std::make_unique<ScriptedComposeWindow>(compose);
        };
        rig.engine->setPickerServices(std::move(services));
    }

    /// The mailbox with this display path among those offered to the pickers.
    std::optional<MailboxEntry> offered(const std::vector<std::string>& displayPath) const {
        for (const PickerContent& content : rig.pickers->offers()) {
            std::vector<MailboxEntry> entries;
            if (const auto* mailboxes = content.as<PickerContent::Mailboxes>()) {
                entries = mailboxes->entries;
            } else if (const auto* palette = content.as<PickerContent::Palette>()) {
                entries = palette->file;
                entries.insert(entries.end(), palette->goTo.begin(), palette->goTo.end());
            }
            for (const MailboxEntry& entry : entries) {
                if (entry.displayPath == displayPath) {
                    return entry;
                }
            }
        }
        return std::nullopt;
    }
    std::vector<std::string> mailboxOf(const std::string& messageId) const {
        const sim::MailState state = rig.mail.model().state();
        const sim::MailMessage* message = state.message(messageId);
        return message ? message->mailbox : std::vector<std::string>{};
    }
    const std::vector<CommandOutcome>& outcomes() const { return rig.delegate->outcomes; }
    /// Where the picker session stands, as the pickers and the key gate show it: its Command
    /// holds the gate throughout; its picker waits for content while loading and has it when
    /// shown, and the pick closed it while acting. Nothing once the session ended.
    std::optional<PickerSession::Phase> phase() const {
        if (!rig.engine->gate().hasPendingCommand()) {
            return std::nullopt;
        }
        if (!rig.pickers->isPresented()) {
            return PickerSession::Phase::acting;
        }
        return rig.pickers->offers().empty() ? PickerSession::Phase::loading : PickerSession::Phase::shown;
    }
    /// Every search of Mail's menus takes a while, so reading a picker's content and acting on a
    /// pick each last beyond a tenth of a second.
    void slowMenus() {
        if (const std::optional<sim::FakeAXNodeId> menuBar = rig.mail.facade().node("menubar")) {
            rig.fake.setNodeLatency(*menuBar, 0.2);
        }
    }

    // The compose window's answers come first, so that they outlive the engine's last work.
    ComposeScript compose;
    MailEngineRig rig;
    std::shared_ptr<ScriptedSnooze> snooze = std::make_shared<ScriptedSnooze>(rig.scheduler);
};

} // namespace kestrova::fixtures
