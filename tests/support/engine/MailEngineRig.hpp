#pragma once

// The Mail engine over the simulated Mail world, and a delegate that records what the engine
// reports. Workers are the engine's stand-ins until a test scripts them; the picker services,
// Unsubscribe & Block's work and the reply workflows are those a test gives.

#include "engine/mail/MailAdapterState.hpp"
#include "engine/mailengine/MailEngine.hpp"
#include "sim/mail/MailEffects.hpp"
#include "sim/mail/MailScenario.hpp"
#include "support/engine/EnginePorts.hpp"
#include "support/engine/FakePickers.hpp"
#include "support/engine/RecordingDelegate.hpp"
#include "support/engine/SimulatedMailWorld.hpp"

#include <memory>

namespace kestrova::fixtures {

struct MailEngineRig : SimulatedMailWorld {
    explicit MailEngineRig(const sim::MailScenario& scenario = sim::MailScenario::defaultMail(),
                           sim::MailEffectTimes effectTimes = {},
                           std::shared_ptr<ReplyWorkflows> replyWorkflows = nullptr)
        : SimulatedMailWorld(scenario, effectTimes) {
        engine =
            MailEngine::make(enginePorts(*this, scheduler, scheduler, simulatedMailStrings(fake, scheduler)),
                             pickers, std::move(replyWorkflows));
        engine->setDelegate(delegate);
    }
    ~MailEngineRig() {
        engine.reset();
        scheduler.runUntilIdle();
    }

    /// Stops the engine and starts it again, as the application does when it takes the tap down
    /// and up: every key, Command and picker under way is forgotten.
    void restart() {
        engine->stop();
        engine->start();
    }

    std::shared_ptr<FakePickers> pickers = std::make_shared<FakePickers>(scheduler.mainQueue());
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    /// Mail's strings as this rig's engine learns them.
    MailAdapterState mailState;
    std::shared_ptr<MailEngine> engine;
};

} // namespace kestrova::fixtures
