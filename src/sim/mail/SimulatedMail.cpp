#include "sim/mail/SimulatedMail.hpp"

#include "sim/mail/MailMenus.hpp"

namespace kestrova::sim {

SimulatedMail::SimulatedMail(FakeAX& fake, const MailScenario& scenario)
    : model_(scenario.state()),
      facade_(fake, model_, scenario.treeQuirks(), {[quirks = scenario.menuQuirks()](const MailState& state) {
                  return MailMenus::menuBar(state, quirks);
              }}) {}

} // namespace kestrova::sim
