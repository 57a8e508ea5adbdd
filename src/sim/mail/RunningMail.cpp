/*
 * Builds Mail's parts in the order the header declares them: mail comes first because the later
 * parts are given it, and only then is its process made frontmost for events.
 */
#include "sim/mail/RunningMail.hpp"

namespace kestrova::sim {

RunningMail::RunningMail(const Platform& on, const MailScenario& scenario, MailEffectTimes effectTimes)
    : mail(on.ax, scenario), life(mail, on.workspace),
      effects(mail, on.ax, on.dispatch, on.clock, scenario.menuQuirks(), effectTimes),
      writes(mail, on.ax, on.dispatch), composeText(mail, on.ax), keys(mail, on.events, on.dispatch),
      windowList(mail, on.events), contextMenus(mail, on.ax, on.dispatch), scripts(mail.model(), &on.clock) {
    on.events.setFrontmost(mail.pid());
}

} // namespace kestrova::sim
