#pragma once

// The Mail engine's ports over a test's fake platform, written once for every rig that makes an
// engine: on the virtual clock or on real queues, with Mail's strings or without.

#include "engine/mail/MailAdapterState.hpp"
#include "engine/mailengine/MailEngine.hpp"
#include "platform/clock/Clock.hpp"
#include "platform/dispatch/Dispatch.hpp"
#include "support/engine/SimulatedMailStrings.hpp"

#include <utility>

namespace kestrova::fixtures {

/// The engine's ports over the fakes that `rig` holds under the names every rig gives them
/// (`fake`, `events`, `workspace`, `layouts`, `hid`, `mailState`, `files`, `system`), with the
/// clock and dispatch the rig runs on.
template <typename Rig>
MailEngine::Ports enginePorts(Rig& rig, platform::Clock& clock, platform::Dispatch& dispatch,
                              MailAdapterState::Loading mailStrings) {
    return {rig.fake,   clock,         dispatch,
            rig.events, rig.workspace, rig.layouts,
            rig.hid,    rig.mailState, std::move(mailStrings),
            rig.files,  rig.system};
}

} // namespace kestrova::fixtures
