/*
 * Ties a Mail model to the tree that shows it and puts the scenario's failures into that tree.
 * Each change of the model leads to fail, which looks up the faulty elements by key again.
 */
#include "sim/mail/SimulatedMail.hpp"

#include "sim/mail/MailContextMenus.hpp"
#include "sim/mail/MailMenus.hpp"

namespace kestrova::sim {

SimulatedMail::SimulatedMail(FakeAX& fake, const MailScenario& scenario)
    : model_(scenario.state()), facade_(fake, model_, scenario.treeQuirks(),
                                        {[quirks = scenario.menuQuirks()](const MailState& state) {
                                             return MailMenus::menuBar(state, quirks);
                                         },
                                         MailContextMenus::menu}),
      fake_(fake), menuQuirks_(scenario.menuQuirks()), failures_(scenario.failures()) {
    if (failures_.untrusted) {
        fake_.setTrusted(false);
    }
    // After the façade's own listener, so that the elements of each change are already shown.
    model_.addListener([this] { fail(); });
    // Covers the elements shown from the start, without waiting for a change of the model.
    fail();
}

void SimulatedMail::fail() {
    const std::int32_t pid = this->pid();
    if (failures_.latency) {
        fake_.setLatency(pid, *failures_.latency);
    }
    std::lock_guard lock(mutex_);
    for (std::size_t index = 0; index < failures_.faults.size(); ++index) {
        const auto& [key, fault] = failures_.faults[index];
        const auto node = facade_.node(key);
        // The insertion succeeds once per fault and node, so a fault is not given twice to one
        // element, but is given again when its key later names a new node.
        if (node && given_.emplace(index, *node).second) {
            fake_.injectFault(*node, fault);
        }
    }
}

void SimulatedMail::setMenuPress(MenuPress press) {
    std::lock_guard lock(mutex_);
    menuPress_ = std::move(press);
}

platform::AXError SimulatedMail::pressMenuItem(const std::string& itemKey) {
    MenuPress press;
    {
        // The callback is copied out and called unlocked, since a press that changes the model may
        // come back to fail, which takes this mutex.
        std::lock_guard lock(mutex_);
        press = menuPress_;
    }
    return press ? press(itemKey) : platform::AXErrorCode::failure;
}

} // namespace kestrova::sim
