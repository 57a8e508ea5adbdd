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
    const MailFacade& facade() const { return facade_; }
    std::int32_t pid() const { return pid_; }

private:
    std::int32_t pid_;
    MailModel model_;
    MailFacade facade_;
};

} // namespace kestrova::sim
