#include "ui/desktop/SimulatedSystem.hpp"

#include "engine/mail/MailLocalization.hpp"
#include "engine/workflows/MailUnsubscribeBlockWork.hpp"
#include "sim/mail/MailBundle.hpp"
#include "sim/mail/MailStringCatalog.hpp"

namespace kestrova::ui {

namespace {

/// Writes Mail's bundle into `root` on the way to reading it back as the file source's root.
std::filesystem::path writtenBundle(const QTemporaryDir& root) {
    const std::filesystem::path path = root.path().toStdString();
    sim::MailBundle::writeTables(path, sim::MailStringCatalog::tables());
    sim::MailBundle::writeInfo(path);
    return path;
}

} // namespace

SimulatedSystem::SimulatedSystem(platform::Clock& clock, platform::Dispatch& dispatch,
                                 const sim::MailScenario& scenario, bool trusted)
    : clock(clock), events(clock, dispatch.mainQueue()), files(writtenBundle(mailRoot)),
      mail(ax, sim::MailScenario(scenario).datedBefore(clock.wallDate())), life(mail, workspace),
      effects(mail, ax, dispatch, scenario.menuQuirks()), writes(mail, ax, dispatch), composeText(mail, ax),
      keys(mail, events, dispatch), windowList(mail, events), contextMenus(mail, ax, dispatch) {
    system.version = {platformMajorVersion, 0, 0};
    ax.setTrusted(trusted);
    events.setFrontmost(mail.pid());
}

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
