#pragma once

// The text of the simulated Mail's compose windows as Accessibility edits it. The body answers
// text markers, opaque to everyone else, that stand for UTF-16 positions of its text: its start
// ("AXStartTextMarker"), its selection ("AXSelectedTextMarkerRange", settable), and the two
// conversions "AXIndexForTextMarker" and "AXTextMarkerForIndex". Mail's text operation
// ("AXTextOperation") replaces the selected range and leaves the caret after what it put in; the
// body's "AXValue" is settable as a whole. A body holding focus without a selection of its own
// has the caret at its end, where typed text goes; focusing the Subject field selects its text, and
// "AXSelectedText" written to it replaces its selection. Every change reaches the model at once.

#include "sim/ax/FakeAX.hpp"
#include "sim/mail/HandlerGate.hpp"
#include "sim/mail/SimulatedMail.hpp"

#include <memory>
#include <optional>

namespace kestrova::sim {

/// How this Mail's compose windows depart from the usual ones, each to break one step of an
/// insertion.
struct MailComposeTextQuirks {
    /// The body takes focus without a caret, as one that never held it.
    bool noSelectionAfterFocus = false;
    /// Mail refuses every text operation.
    bool refusesTextOperation = false;
    /// The Subject field drops the last character written to it, as one with a length limit does.
    bool subjectAltersWrites = false;
    bool operator==(const MailComposeTextQuirks&) const = default;
};

class MailComposeText {
public:
    /// Makes the compose windows of `mail` editable; both must outlive the use of their elements.
    MailComposeText(SimulatedMail& mail, FakeAX& fake, MailComposeTextQuirks quirks = {});
    MailComposeText(const MailComposeText&) = delete;
    MailComposeText& operator=(const MailComposeText&) = delete;
    ~MailComposeText();

    void setQuirks(MailComposeTextQuirks quirks);
    /// The body's selection in compose window `id`, in UTF-16 units; nothing while it has none.
    std::optional<platform::AXRange> selection(MailWindowId id) const;
    /// The user selects `range` of the body, or leaves it without a selection.
    void select(MailWindowId id, std::optional<platform::AXRange> range);

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

} // namespace kestrova::sim
