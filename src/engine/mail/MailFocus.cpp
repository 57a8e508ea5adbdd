/*
 * Supplies the small pieces that the snapshot, compose, list and reading-pane code share: the
 * time, the focused window, and reads held to a budget.
 */
#include "engine/mail/MailFocus.hpp"

#include "engine/accessibility/AX.hpp"
#include "engine/accessibility/AXFailure.hpp"

namespace kestrova {

using platform::AXElement;

MailFocus::MailFocus(platform::Accessibility& ax, const platform::Clock& clock) : ax_(ax), clock_(clock) {}

AbsoluteTime MailFocus::now() const {
    return clock_.now();
}

// Bounded by `timeout` alone, with no deadline. A failed read and a Mail without a focused window
// give the same answer.
std::optional<AXElement> MailFocus::focusedWindow(std::int32_t pid, Duration timeout) {
    const AXElement app = ax_.createApplication(pid);
    ax_.setMessagingTimeout(app, timeout.inSecondsFloat());
    try {
        return AX::element(AX::attribute(ax_, app, "AXFocusedWindow"));
    } catch (const AXFailure&) {
        return std::nullopt;
    }
}

void MailFocus::budgeted(const AXElement& element, const AXBudget& budget) {
    // A spent budget becomes an exception, so a chain of reads ends at the first one there is no
    // time for.
    if (!AX::applyBudget(ax_, element, budget)) {
        throw AXBudget::OutOfTime();
    }
}

AXAttributes MailFocus::budgetedRead(const AXElement& element, const std::vector<std::string>& names,
                                     const AXBudget& budget) {
    budgeted(element, budget);
    return AX::attributes(ax_, element, names);
}

} // namespace kestrova
