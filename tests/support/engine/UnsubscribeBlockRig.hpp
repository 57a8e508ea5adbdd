#pragma once

// The Mail engine over the simulated Mail with Unsubscribe & Block's own work, which answers
// through Mail's script and context menus.

#include "engine/workflows/MailUnsubscribeBlockWork.hpp"
#include "sim/mail/MailScenario.hpp"
#include "support/engine/MailEngineRig.hpp"

#include <memory>

namespace kestrova::fixtures {

struct UnsubscribeBlockRig : MailEngineRig {
    explicit UnsubscribeBlockRig(const sim::MailScenario& scenario) : MailEngineRig(scenario) {
        engine->setUnsubscribeBlockWork([this] {
            return std::make_shared<MailUnsubscribeBlockWork>(MailUnsubscribeBlockWork::Services{
                {fake, scheduler, mailState, simulatedMailStrings(fake, scheduler)},
                workspace,
                scripts,
                scripts});
        });
    }
};

} // namespace kestrova::fixtures
