#pragma once

// One simulated Mail process: its model, shown through a FakeAX tree, failing as its scenario
// says.

#include "sim/ax/FakeAX.hpp"
#include "sim/mail/MailFacade.hpp"
#include "sim/mail/MailModel.hpp"
#include "sim/mail/MailScenario.hpp"

#include <mutex>
#include <set>
#include <utility>

namespace kestrova::sim {

class SimulatedMail {
public:
    /// Shows the scenario's Mail through `fake`, which must outlive it.
    SimulatedMail(FakeAX& fake, const MailScenario& scenario);
    SimulatedMail(const SimulatedMail&) = delete;
    SimulatedMail& operator=(const SimulatedMail&) = delete;

    MailModel& model() { return model_; }
    const MailModel& model() const { return model_; }
    const MailFacade& facade() const { return facade_; }
    /// The process Mail runs as now, or ran as last.
    std::int32_t pid() const { return model_.state().pid; }

private:
    /// Gives the latency to Mail's process and the faults to elements shown since the last time.
    void fail();

    MailModel model_;
    MailFacade facade_;
    FakeAX& fake_;
    MailFailures failures_;
    std::mutex mutex_;
    /// Each fault given, by its index and the node it went to.
    std::set<std::pair<std::size_t, FakeAXNodeId>> given_;
};

} // namespace kestrova::sim
