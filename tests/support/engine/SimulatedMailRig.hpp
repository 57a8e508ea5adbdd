#pragma once

// A simulated Mail on the virtual clock with everything the readers that drive it need: the fake
// Accessibility, the effects of its menu items, a focus reader and Mail's strings loaded from the
// simulated tables and calibrated through its live menus.

#include "engine/mail/MailAccess.hpp"
#include "engine/mail/MailFocus.hpp"
#include "sim/ax/FakeAX.hpp"
#include "sim/mail/MailEffects.hpp"
#include "sim/mail/SimulatedMail.hpp"
#include "sim/scheduler/SimScheduler.hpp"
#include "support/engine/SimulatedMailStrings.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

namespace kestrova::testing {

struct SimulatedMailRig {
    sim::SimScheduler scheduler;
    sim::FakeAX fake{scheduler};
    MailFocus focus{fake, scheduler};
    MailAdapterState adapter;
    MailAccess access{fake, scheduler, adapter, fixtures::simulatedMailStrings(fake, scheduler)};
    std::unique_ptr<sim::SimulatedMail> mail;
    std::unique_ptr<sim::MailEffects> effects;

    /// A fresh Mail process, answering at once; Mail's strings are forgotten, as at a launch.
    void start(const sim::MailScenario& scenario, sim::MailEffectTimes times = {}) {
        effects.reset();
        adapter.forget();
        fake.setLatency(scenario.state().pid, 0);
        mail = std::make_unique<sim::SimulatedMail>(fake, scenario);
        effects = std::make_unique<sim::MailEffects>(*mail, fake, scheduler, scheduler, scenario.menuQuirks(),
                                                     times);
    }

    std::int32_t pid() const { return mail->pid(); }
    AbsoluteTime now() const { return scheduler.now(); }

    /// The node of the simulated element with `key` ("w1", "w1/list", "w1/row/<id>" …).
    sim::FakeAXNodeId node(const std::string& key) const {
        const auto found = mail->facade().node(key);
        EXPECT_TRUE(found) << key;
        return found.value_or(0);
    }
    platform::AXElement element(const std::string& key) const { return fake.element(node(key)); }

    /// Every call to Mail costs `seconds`; infinity hangs it.
    void slowDown(double seconds) { fake.setLatency(pid(), seconds); }
};

} // namespace kestrova::testing
