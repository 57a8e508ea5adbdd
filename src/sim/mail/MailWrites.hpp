#pragma once

// What writing to Mail's elements does: focusing the message list or the reading pane, setting the
// list's selection, choosing a mailbox in the sidebar, scrolling a row into view, raising a window
// or making it main, opening or closing a sidebar row by its attribute or its triangle, and
// filling in and closing the Remind Me sheet. A write is checked when it is made and its change
// is handed to Mail's own queue on the Dispatch port after the delay the times set; nothing means
// Mail never follows it. The sheet's fields take a date at once, as a date picker does: the date
// field its day, the time field its time of day.

#include "platform/dispatch/Dispatch.hpp"
#include "sim/ax/FakeAX.hpp"
#include "sim/mail/SimulatedMail.hpp"

#include <memory>
#include <optional>

namespace kestrova::sim {

struct MailWriteTimes {
    using Delay = std::optional<double>;
    /// The list confirms focus.
    Delay listFocus = 0.1;
    Delay listSelection = 0.02;
    Delay readingPaneFocus = 0.05;
    /// A mailbox chosen in the sidebar is shown.
    Delay sidebarSelection = 0.1;
    /// A sidebar row's children appear or go.
    Delay disclosure = 0.4;
    /// Raise and main.
    Delay windowOrder = 0.05;
    /// The Remind Me sheet closes after Schedule or Cancel.
    Delay sheetCloses = 0.2;
};

class MailWrites {
public:
    /// Makes the elements of `mail` writable; everything passed must outlive the writes' use, and
    /// work still queued when they are gone does nothing.
    MailWrites(SimulatedMail& mail, FakeAX& fake, platform::Dispatch& dispatch, MailWriteTimes times = {});
    MailWrites(const MailWrites&) = delete;
    MailWrites& operator=(const MailWrites&) = delete;
    ~MailWrites();

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

} // namespace kestrova::sim
