#pragma once

// A simulated Mail in front on the virtual clock, with the fake platform around it and no engine:
// keys typed through the fake event services reach whoever taps them and then Mail, Mail changes
// after its delays, and Mail's bundle with its string tables lies in a folder of its own.

#include "platform/events/Event.hpp"
#include "platform/files/FileSource.hpp"
#include "platform/keyboard/XkbKeyboardLayouts.hpp"
#include "sim/ax/FakeAX.hpp"
#include "sim/events/FakeEventServices.hpp"
#include "sim/mail/MailBundle.hpp"
#include "sim/mail/MailScenario.hpp"
#include "sim/mail/MailStringCatalog.hpp"
#include "sim/mail/RunningMail.hpp"
#include "sim/scheduler/SimScheduler.hpp"
#include "sim/system/FakeHIDSystem.hpp"
#include "sim/system/FakeSystemFacts.hpp"
#include "sim/workspace/FakeWorkspace.hpp"
#include "support/platform/TemporaryFolder.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrova::fixtures {

/// The fake platform under the world's Mail, made before Mail and gone after it.
struct SimulatedMailPlatform {
    SimulatedMailPlatform() {
        sim::MailBundle::writeTables(root.path(), sim::MailStringCatalog::tables());
        sim::MailBundle::writeInfo(root.path());
    }
    SimulatedMailPlatform(const SimulatedMailPlatform&) = delete;
    SimulatedMailPlatform& operator=(const SimulatedMailPlatform&) = delete;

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
};

struct SimulatedMailWorld : SimulatedMailPlatform, sim::RunningMail {
    explicit SimulatedMailWorld(const sim::MailScenario& scenario = sim::MailScenario::defaultMail(),
                                sim::MailEffectTimes effectTimes = {})
        : sim::RunningMail({fake, events, workspace, scheduler, scheduler}, scenario, effectTimes) {}
    SimulatedMailWorld(const SimulatedMailWorld&) = delete;
    SimulatedMailWorld& operator=(const SimulatedMailWorld&) = delete;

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
    /// Seconds of the virtual clock since the world was made.
    double now() const { return scheduler.elapsed(); }
};

} // namespace kestrova::fixtures
