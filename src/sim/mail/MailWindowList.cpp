#include "sim/mail/MailWindowList.hpp"

#include "sim/mail/HandlerGate.hpp"

#include <mutex>

namespace kestrova::sim {

namespace {

namespace key = MailWindowListKey;

/// Where an open menu drops down, below the menu bar.
constexpr MailFrame openMenuFrame{120, 24, 260, 420};

PropertyList entry(std::int64_t number, std::int32_t pid, std::int64_t layer, const MailFrame& frame) {
    return PropertyList::Dictionary{
        {key::number, number},
        {key::ownerPid, std::int64_t{pid}},
        {key::ownerName, "Mail"},
        {key::layer, layer},
        {key::bounds,
         PropertyList::Dictionary{
             {"X", frame.x}, {"Y", frame.y}, {"Width", frame.width}, {"Height", frame.height}}},
    };
}

} // namespace

struct MailWindowList::Core : Gated<Core> {
    Core(SimulatedMail& mail, FakeEventServices& events) : mail(mail), events(events) {}

    SimulatedMail& mail;
    FakeEventServices& events;
    std::mutex mutex;

    /// One update at a time, each from the state of its own moment, so the last one wins.
    void update() {
        std::lock_guard lock(mutex);
        events.setWindowList(entries(mail.model().state()));
    }
};

MailWindowList::MailWindowList(SimulatedMail& mail, FakeEventServices& events)
    : core_(std::make_shared<Core>(mail, events)) {
    mail.model().addListener([weak = core_->gated()] {
        if (const auto core = weak.lock()) {
            core->update();
        }
    });
    core_->update();
}

MailWindowList::~MailWindowList() {
    core_->handlerGate().close();
}

PropertyList::Array MailWindowList::entries(const MailState& state) {
    PropertyList::Array list;
    if (!state.running) {
        return list;
    }
    // Window numbers: two per window, the odd one for its sheet; menus after every window.
    if (state.openMenu) {
        list.push_back(entry(2 * state.nextWindowId, state.pid, menuLayer, openMenuFrame));
    }
    for (const MailWindow& window : state.windows) {
        if (window.minimized) {
            continue;
        }
        if (window.overlay == MailOverlay::sheet || window.overlay == MailOverlay::remindMe) {
            list.push_back(entry(2 * window.id + 1, state.pid, 0, window.overlayFrame()));
        }
        list.push_back(entry(2 * window.id, state.pid, 0, window.shownFrame()));
    }
    return list;
}

} // namespace kestrova::sim
