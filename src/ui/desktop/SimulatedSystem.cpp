#include "ui/desktop/SimulatedSystem.hpp"

#include "engine/mail/MailLocalization.hpp"
#include "engine/workflows/MailUnsubscribeBlockWork.hpp"
#include "sim/mail/MailBundle.hpp"
#include "sim/mail/MailStringCatalog.hpp"

namespace kestrova::ui {

namespace {

/// Writes Mail's bundle into `root` on the way to reading it back as the file source's root; a
/// root without a path (none could be made) is not written, and reads nothing.
std::filesystem::path writtenBundle(const ProcessTemporaryFolder& root) {
    const std::filesystem::path& path = root.path();
    if (!path.empty()) {
        sim::MailBundle::writeTables(path, sim::MailStringCatalog::tables());
        sim::MailBundle::writeInfo(path);
    }
    return path;
}

/// The scenario with its messages dated in the days before now.
sim::MailScenario datedBefore(const sim::MailScenario& scenario, const platform::Clock& clock) {
    return sim::MailScenario(scenario).datedBefore(clock.wallDate());
}

} // namespace

SimulatedPlatform::SimulatedPlatform(platform::Clock& clock, platform::Dispatch& dispatch, bool trusted,
                                     std::shared_ptr<const ProcessTemporaryFolder> mailRoot)
    : clock(clock), events(clock, dispatch.mainQueue()), mailRoot(std::move(mailRoot)),
      files(writtenBundle(*this->mailRoot)) {
    system.version = {platformMajorVersion, 0, 0};
    ax.setTrusted(trusted);
}

void SimulatedPlatform::setSlowKeys(bool on) {
    // Half a second: a prefix key then waits two seconds for its second key.
    hid.setHIDParameters(on ? std::optional(PropertyList(PropertyList::Dictionary{{"HIDSlowKeysDelay", 500}}))
                            : std::nullopt);
}

SimulatedSystem::SimulatedSystem(platform::Clock& clock, platform::Dispatch& dispatch,
                                 const sim::MailScenario& scenario, bool trusted,
                                 std::shared_ptr<const ProcessTemporaryFolder> mailRoot)
    : SimulatedPlatform(clock, dispatch, trusted, std::move(mailRoot)),
      sim::RunningMail({ax, events, workspace, dispatch, clock}, datedBefore(scenario, clock)) {}

MailAdapterState::Loading SimulatedSystem::mailStrings() {
    return MailLocalization::loading(ax, clock, files, system);
}

UnsubscribeBlockWorkMaker SimulatedSystem::unsubscribeBlockWork() {
    return [this, loading = mailStrings()] {
        return std::make_shared<MailUnsubscribeBlockWork>(
            MailUnsubscribeBlockWork::Services{{ax, clock, mailState, loading}, workspace, scripts, scripts});
    };
}

} // namespace kestrova::ui
