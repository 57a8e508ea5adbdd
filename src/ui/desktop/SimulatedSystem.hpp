#pragma once

// What Linux lacks, for the desktop program: the simulated Accessibility, event services,
// workspace and system, and the simulated Mail running on them with real threads and the real
// clock, its messages dated in the days before the program started. Mail is frontmost from the
// start and stays so; the process is trusted unless asked.

#include "engine/mail/MailAdapterState.hpp"
#include "engine/mailengine/UnsubscribeBlockWork.hpp"
#include "platform/files/FileSource.hpp"
#include "sim/ax/FakeAX.hpp"
#include "sim/events/FakeEventServices.hpp"
#include "sim/mail/MailScenario.hpp"
#include "sim/mail/RunningMail.hpp"
#include "sim/process/FakeProcessRunner.hpp"
#include "sim/system/FakeHIDSystem.hpp"
#include "sim/system/FakeSystemFacts.hpp"
#include "sim/workspace/FakeWorkspace.hpp"
#include "ui/desktop/ProcessTemporaryFolder.hpp"

#include <memory>

namespace kestrova::ui {

/// The simulated platform under the desktop's Mail, made before Mail and gone after it.
struct SimulatedPlatform {
    /// The platform's major version the desktop build reports, so that every feature that needs
    /// the newest system is on.
    static constexpr int platformMajorVersion = 27;

    /// Mail's bundle is written in `mailRoot`.
    SimulatedPlatform(platform::Clock& clock, platform::Dispatch& dispatch, bool trusted,
                      std::shared_ptr<const ProcessTemporaryFolder> mailRoot);
    SimulatedPlatform(const SimulatedPlatform&) = delete;
    SimulatedPlatform& operator=(const SimulatedPlatform&) = delete;

    /// Turns Slow Keys on, with the delay its keys wait before they count, or off.
    void setSlowKeys(bool on);

    platform::Clock& clock;
    sim::FakeAX ax{clock};
    sim::FakeEventServices events;
    sim::FakeWorkspace workspace;
    sim::FakeHIDSystem hid;
    sim::FakeSystemFacts system;
    sim::FakeProcessRunner runner{clock};
    /// The system asks programs to reduce motion. Main thread only.
    bool reduceMotion = false;
    /// Mail's strings as the engine and Unsubscribe & Block learn them.
    MailAdapterState mailState;
    /// Mail's bundle with its string tables, for the self-check, in a folder of the process's;
    /// nothing is written where that has no path.
    std::shared_ptr<const ProcessTemporaryFolder> mailRoot;
    platform::RootedFileSource files;
};

class SimulatedSystem : public SimulatedPlatform, public sim::RunningMail {
public:
    /// Everything passed must outlive the system.
    SimulatedSystem(platform::Clock& clock, platform::Dispatch& dispatch, const sim::MailScenario& scenario,
                    bool trusted, std::shared_ptr<const ProcessTemporaryFolder> mailRoot);

    /// How the engine loads Mail's string tables and tells its language.
    MailAdapterState::Loading mailStrings();
    /// Unsubscribe & Block in the simulated Mail, through its script and its context menus.
    UnsubscribeBlockWorkMaker unsubscribeBlockWork();
};

} // namespace kestrova::ui
