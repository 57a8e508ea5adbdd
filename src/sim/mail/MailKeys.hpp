#pragma once

// What Mail does with the keys that reach it: Down and Up select the one row after (before) the
// selected rows of the focused list (staying at the ends); with Option they step through the
// conversation of the single selected message; Escape closes an open menu, or else leaves the search field,
// which it empties, for the message list; Tab and Shift-Tab step through a compose window's fields. A chord
// with Command that is an enabled menu item's key equivalent carries out that item; letters, digits, space
// and Return type into the focused compose field or search field. While the Remind Me sheet is up it takes
// the keys: Return schedules, Escape cancels. Keys typed while Mail moves the keyboard on a menu press (a
// compose window opening, the search field) wait for it and then reach it in their order. Each change is
// handed to Mail's own queue after a short delay, but a press or a write through Accessibility waits
// behind the keys Mail took before it, as Mail takes both in the order they came; keys for a Mail
// that is not running do nothing.

#include "platform/dispatch/Dispatch.hpp"
#include "sim/events/FakeEventServices.hpp"
#include "sim/mail/SimulatedMail.hpp"

#include <memory>
#include <optional>

namespace kestrova::sim {

class MailKeys {
public:
    /// Seconds from a key's arrival until Mail shows its change; nothing means never.
    using Delay = std::optional<double>;

    /// Becomes the key sink of `mail`'s process; everything passed must outlive the keys' use.
    MailKeys(SimulatedMail& mail, FakeEventServices& events, platform::Dispatch& dispatch,
             Delay delay = 0.02);
    MailKeys(const MailKeys&) = delete;
    MailKeys& operator=(const MailKeys&) = delete;
    ~MailKeys();

    /// Whether keys that reached Mail still wait to be applied.
    bool keysWaiting() const;

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

} // namespace kestrova::sim
