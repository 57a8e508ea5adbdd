#pragma once

// The simulated Mail with everything that makes it behave as Mail: its life on the workspace, its
// menu items' effects, its writes, its compose windows' text, the keys it takes, its window list,
// its context menus and its scripts. The desktop program and the tests run this one wiring, so
// that Mail behaves alike under both; only the platform beneath differs (real queues and clock, or
// the virtual ones).

#include "platform/clock/Clock.hpp"
#include "platform/dispatch/Dispatch.hpp"
#include "sim/ax/FakeAX.hpp"
#include "sim/events/FakeEventServices.hpp"
#include "sim/mail/MailComposeText.hpp"
#include "sim/mail/MailContextMenus.hpp"
#include "sim/mail/MailEffects.hpp"
#include "sim/mail/MailKeys.hpp"
#include "sim/mail/MailLife.hpp"
#include "sim/mail/MailScenario.hpp"
#include "sim/mail/MailScripts.hpp"
#include "sim/mail/MailWindowList.hpp"
#include "sim/mail/MailWrites.hpp"
#include "sim/mail/SimulatedMail.hpp"
#include "sim/workspace/FakeWorkspace.hpp"

namespace kestrova::sim {

struct RunningMail {
    /// What Mail runs on; all of it must outlive Mail.
    struct Platform {
        FakeAX& ax;
        FakeEventServices& events;
        FakeWorkspace& workspace;
        platform::Dispatch& dispatch;
        const platform::Clock& clock;
    };

    /// Starts the scenario's Mail on `on`, in front.
    RunningMail(const Platform& on, const MailScenario& scenario, MailEffectTimes effectTimes = {});
    RunningMail(const RunningMail&) = delete;
    RunningMail& operator=(const RunningMail&) = delete;

    SimulatedMail mail;
    MailLife life;
    MailEffects effects;
    MailWrites writes;
    MailComposeText composeText;
    MailKeys keys;
    MailWindowList windowList;
    MailContextMenus contextMenus;
    MailScripts scripts;
};

} // namespace kestrova::sim
