#pragma once

// The Mail engine over the simulated platform and a simulated Mail: keys typed through the fake
// event services reach the engine's tap, Mail changes after its delays on the virtual clock, and a
// delegate records what the engine reports. Workers are the engine's stand-ins until a test
// scripts them, but for Unsubscribe & Block, which answers through Mail's script and context menus.

#include "engine/mail/MailComposeWindow.hpp"
#include "engine/mail/MailLocalization.hpp"
#include "engine/mailengine/MailEngine.hpp"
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
#include "support/engine/RecordingDelegate.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::fixtures {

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
                {fake, scheduler, mailState, ports().mailStrings}, workspace, scripts, scripts});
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
                mailState,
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
    /// Mail's strings as this rig's engine learns them.
    MailAdapterState mailState;
    std::shared_ptr<MailEngine> engine;
};

} // namespace kestrova::fixtures
