/*
 * Takes a snapshot of a process's focused window for a snippet: the compose window parts first,
 * then where the keyboard focus sits. Both reads share one budget, which is applied to the app
 * element again before each attribute is asked of it. Nothing is returned only when no focused
 * window is found.
 */
#include "core/mail/SendAndArchive.hpp"
#include "engine/accessibility/AX.hpp"
#include "engine/accessibility/AXRoleName.hpp"
#include "engine/mail/MailFocus.hpp"

namespace kestrova {

using platform::AXElement;

std::optional<MailFocus::SnippetWindow> MailFocus::snippetFacts(std::int32_t pid, const AXBudget& budget) {
    const AXElement app = ax_.createApplication(pid);
    budgeted(app, budget);
    const std::optional<AXElement> window = AX::element(AX::attribute(ax_, app, "AXFocusedWindow"));
    if (!window) {
        return std::nullopt;
    }
    SnippetWindow read{{}, ComposeWindowParts::read(ax_, *window, budget)};
    ComposeWindowFacts& facts = read.facts;
    const ComposeWindowParts& parts = read.parts;
    facts.windowRole = parts.role;
    facts.windowSubrole = parts.subrole;
    facts.modalUIOpen = parts.hasSheet;
    facts.hasSubjectField = parts.fields.contains(std::string(SendAndArchive::subjectFieldIdentifier));
    facts.editableBodies = static_cast<int>(parts.bodies.size());
    // Without a subject field, or with a sheet open, the focus is not read at all and
    // `focusInMessage` keeps its initial value.
    if (!facts.hasSubjectField || facts.modalUIOpen) {
        return read;
    }
    budgeted(app, budget);
    const std::optional<AXElement> focused = AX::element(AX::attribute(ax_, app, "AXFocusedUIElement"));
    if (!focused) {
        return read;
    }
    const AXAttributes focus = budgetedRead(*focused, {"AXRole", "AXWindow"}, budget);
    const std::optional<std::string> role = focus.string("AXRole");
    // An element that reports no window does not count as modal; only a window that differs from
    // the focused one does.
    const std::optional<AXElement> focusWindow = focus.element("AXWindow");
    // Focus on a menu, or on a panel or window other than Mail's focused one, is modal for a snippet.
    if ((role && AXRoleName::menuRoles().contains(*role)) || (focusWindow && !(*focusWindow == *window))) {
        facts.modalUIOpen = true;
    } else {
        facts.focusInMessage = parts.holdsMessageFocus(ax_, *focused, budget);
    }
    return read;
}

} // namespace kestrova
