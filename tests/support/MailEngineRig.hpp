#pragma once

// The Mail engine over the simulated platform and a simulated Mail: keys typed through the fake
// event services reach the engine's tap, Mail changes after its delays on the virtual clock, and a
// delegate records what the engine reports. Workers are the engine's stand-ins until a test
// scripts them, but for Unsubscribe & Block, which answers through Mail's script and context menus.

#include "engine/mail/MailComposeWindow.hpp"
#include "engine/mail/MailLocalization.hpp"
#include "engine/mailengine/MailEngine.hpp"
#include "engine/mailengine/MailEngineDelegate.hpp"
#include "engine/mailengine/PickerServices.hpp"
#include "engine/workflows/MailUnsubscribeBlockWork.hpp"
#include "platform/files/FileSource.hpp"
#include "platform/keyboard/XkbKeyboardLayouts.hpp"
#include "sim/ax/FakeAX.hpp"
#include "sim/events/FakeEventServices.hpp"
#include "sim/mail/MailBundle.hpp"
#include "sim/mail/MailComposeText.hpp"
#include "sim/mail/MailContextMenus.hpp"
#include "sim/mail/MailEffects.hpp"
#include "sim/mail/MailKeys.hpp"
#include "sim/mail/MailLife.hpp"
#include "sim/mail/MailScenario.hpp"
#include "sim/mail/MailScripts.hpp"
#include "sim/mail/MailStringCatalog.hpp"
#include "sim/mail/MailWindowList.hpp"
#include "sim/mail/MailWrites.hpp"
#include "sim/mail/SimulatedMail.hpp"
#include "sim/scheduler/SimScheduler.hpp"
#include "sim/system/FakeHIDSystem.hpp"
#include "sim/system/FakeSystemFacts.hpp"
#include "sim/workspace/FakeWorkspace.hpp"
#include "support/FakePickers.hpp"
#include "support/TemporaryFolder.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::fixtures {

/// Writes down every report of the engine, in order, as short texts where that is enough.
class RecordingDelegate final : public MailEngineDelegate {
public:
    void engineDidCarryOut(MailEngine&, const CommandOutcome& outcome) override {
        outcomes.push_back(outcome);
    }
    void engineDidDeactivate(MailEngine&) override { events.push_back("deactivated"); }
    bool engineIsHelpVisible(MailEngine&) override { return helpVisible; }
    void engineShouldDismissHelp(MailEngine&) override { events.push_back("dismiss help"); }
    void engineDidFinishSelfCheck(MailEngine&, const SelfCheckReport& report) override {
        events.push_back("self-check");
        selfChecks.push_back(report);
    }
    void enginePrefixDidChange(MailEngine&, const std::optional<PrefixReport>& report) override {
        prefixes.push_back(report);
    }
    void engineSelectModeRingDidChange(MailEngine&, const std::optional<platform::AXRect>& frame) override {
        events.push_back("ring");
        rings.push_back(frame);
    }
    void engineCopyMessageLink(MailEngine& engine,
                               std::function<void(std::optional<MessageLinkCopy>)> completion) override {
        if (copyLink) {
            copyLink(std::move(completion));
        } else {
            MailEngineDelegate::engineCopyMessageLink(engine, std::move(completion));
        }
    }
    void engineConfirm(MailEngine& engine, const UnsubscribeBlock::Confirmation& confirmation,
                       std::function<void(bool)> completion) override {
        events.push_back("confirm " + confirmation.title);
        if (confirm) {
            confirm(std::move(completion));
        } else {
            MailEngineDelegate::engineConfirm(engine, confirmation, std::move(completion));
        }
    }

    bool helpVisible = false;
    std::vector<CommandOutcome> outcomes;
    std::vector<std::optional<PrefixReport>> prefixes;
    std::vector<std::string> events;
    std::vector<SelfCheckReport> selfChecks;
    std::vector<std::optional<platform::AXRect>> rings;
    /// How the application copies links and answers the Unsubscribe & Block question; the
    /// delegate's defaults when unset.
    std::function<void(std::function<void(std::optional<MessageLinkCopy>)>)> copyLink;
    std::function<void(std::function<void(bool)>)> confirm;
};

/// Mac virtual key codes of the keys the tests type.
namespace keyCode {
inline constexpr std::uint16_t a = 0;
inline constexpr std::uint16_t g = 5;
inline constexpr std::uint16_t e = 14;
inline constexpr std::uint16_t r = 15;
inline constexpr std::uint16_t i = 34;
inline constexpr std::uint16_t j = 38;
inline constexpr std::uint16_t k = 40;
} // namespace keyCode

struct MailEngineRig {
    explicit MailEngineRig(const sim::MailScenario& scenario = sim::MailScenario::defaultMail(),
                           sim::MailEffectTimes effectTimes = {})
        : mail(fake, scenario), life(mail, workspace),
          effects(mail, fake, scheduler, scenario.menuQuirks(), effectTimes), writes(mail, fake, scheduler),
          composeText(mail, fake), keys(mail, events, scheduler), windowList(mail, events),
          contextMenus(mail, fake, scheduler) {
        events.setFrontmost(mail.pid());
        sim::MailBundle::writeTables(root.path(), sim::MailStringCatalog::tables());
        sim::MailBundle::writeInfo(root.path());
        engine = MailEngine::make(ports(), pickers);
        engine->setDelegate(delegate);
        engine->setPickerServices({nullptr, MailComposeWindow::maker({fake, scheduler, system})});
        engine->setUnsubscribeBlockWork([this] {
            return std::make_shared<MailUnsubscribeBlockWork>(MailUnsubscribeBlockWork::Services{
                {fake, scheduler, MailAdapterState::shared(), ports().mailStrings},
                workspace,
                scripts,
                scripts});
        });
    }
    MailEngineRig(const MailEngineRig&) = delete;
    MailEngineRig& operator=(const MailEngineRig&) = delete;
    ~MailEngineRig() {
        engine.reset();
        scheduler.runUntilIdle();
    }

    MailEngine::Ports ports() {
        return {fake,
                scheduler,
                scheduler,
                events,
                workspace,
                layouts,
                hid,
                MailAdapterState::Loading{[] { return sim::MailStringCatalog::tables(); },
                                          [this](std::int32_t pid, const MailStringTables& tables) {
                                              return MailLocalization::calibrate(fake, scheduler, pid, tables,
                                                                                 0.5f, {"en"});
                                          }},
                files,
                system};
    }

    /// The user presses and releases a key; the virtual clock runs until everything has settled.
    void type(std::uint16_t key, platform::EventFlags flags = 0) {
        events.press({key, flags});
        scheduler.runUntilIdle();
    }
    /// As `type`, without waiting: the key waits on the main queue like a real key event.
    void typeAhead(std::uint16_t key) { events.press({key}); }
    /// Key codes of the key events that reached Mail, "down" and "up" each.
    std::vector<std::string> keysMailGot() const {
        std::vector<std::string> got;
        for (const platform::EventRef& event : events.keysReceived(mail.pid())) {
            got.push_back(std::to_string(event->integerField(platform::EventField::keyboardEventKeycode)) +
                          (event->type() == platform::EventTypeCode::keyDown ? " down" : " up"));
        }
        return got;
    }
    /// Seconds of the virtual clock since the rig was made.
    double now() const { return scheduler.elapsed(); }

    sim::SimScheduler scheduler;
    sim::FakeAX fake{scheduler, [this] { return scheduler.currentQueueLabel(); }};
    sim::FakeEventServices events{scheduler, scheduler.mainQueue()};
    sim::FakeWorkspace workspace;
    sim::FakeHIDSystem hid;
    /// Mail's bundle with its string tables, for the self-check.
    TemporaryFolder root;
    platform::RootedFileSource files{root.path()};
    sim::FakeSystemFacts system;
    platform::XkbKeyboardLayouts layouts{{"us", "mac"}};
    sim::SimulatedMail mail;
    sim::MailLife life;
    sim::MailEffects effects;
    sim::MailWrites writes;
    sim::MailComposeText composeText;
    sim::MailKeys keys;
    sim::MailWindowList windowList;
    sim::MailContextMenus contextMenus;
    sim::MailScripts scripts{mail.model(), &scheduler};
    std::shared_ptr<FakePickers> pickers = std::make_shared<FakePickers>(scheduler.mainQueue());
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<MailEngine> engine;
};

} // namespace kestrova::fixtures
