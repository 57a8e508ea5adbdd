#pragma once

// One simulated Mail process: its model, shown through a FakeAX tree.

#include "sim/ax/FakeAX.hpp"
#include "sim/mail/MailFacade.hpp"
#include "sim/mail/MailModel.hpp"
#include "sim/mail/MailScenario.hpp"

namespace kestrova::sim {

class SimulatedMail {
public:
    SimulatedMail(FakeAX& fake, const MailScenario& scenario);

    MailModel& model() { return model_; }
    const MailModel& model() const { return model_; }
    const MailFacade& facade() const { return facade_; }
    /// The process Mail runs as now, or ran as last.
    std::int32_t pid() const { return model_.state().pid; }

private:
    MailModel model_;
    MailFacade facade_;
};

} // namespace kestrova::sim
