#pragma once

// One simulated Mail process: its model, shown through a FakeAX tree, failing as its scenario
// says.

#include "sim/ax/FakeAX.hpp"
#include "sim/mail/MailFacade.hpp"
#include "sim/mail/MailModel.hpp"
#include "sim/mail/MailScenario.hpp"

#include <functional>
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
    MailFacade& facade() { return facade_; }
    const MailFacade& facade() const { return facade_; }
    /// The Accessibility that shows Mail.
    FakeAX& ax() { return fake_; }
    /// The process Mail runs as now, or ran as last.
    std::int32_t pid() const { return model_.state().pid; }
    const MailMenuQuirks& menuQuirks() const { return menuQuirks_; }

    using MenuPress = std::function<platform::AXError(const std::string& itemKey)>;
    /// Who carries out a menu item that Mail picks itself, as for a key equivalent.
    void setMenuPress(MenuPress press);
    /// Carries out the item shown under `itemKey` as its key equivalent does; -25200 while no one
    /// carries out Mail's menu items.
    platform::AXError pressMenuItem(const std::string& itemKey);

private:
    /// Gives the latency to Mail's process and the faults to elements shown since the last time.
    void fail();

    MailModel model_;
    MailFacade facade_;
    FakeAX& fake_;
    MailMenuQuirks menuQuirks_;
    MailFailures failures_;
    std::mutex mutex_;
    MenuPress menuPress_;
    /// Each fault given, by its index and the node it went to.
    std::set<std::pair<std::size_t, FakeAXNodeId>> given_;
};

} // namespace kestrova::sim
