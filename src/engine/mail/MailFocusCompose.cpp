/*
 * Gathers what the send chords need to know of Mail's focused window in stages. The window's role
 * and subrole come first, then menus and sheets, then the message list, and last Mail's Send item.
 * Each stage can end the reading, which leaves the later facts at their defaults. The stages all
 * draw on the one budget passed in, and a spent budget or a failed read goes through to the caller
 * as an exception.
 */
#include "core/commands/CommandSpec.hpp"
#include "core/commands/ComposeSend.hpp"
#include "engine/accessibility/AX.hpp"
#include "engine/accessibility/AXRoleName.hpp"
#include "engine/mail/ComposeTies.hpp"
#include "engine/mail/MailAdapterState.hpp"
#include "engine/mail/MailFocus.hpp"
#include "engine/mail/MailMenuBar.hpp"

namespace kestrova {

using platform::AXElement;

namespace {

const std::vector<std::string> windowAttributes{"AXRole", "AXSubrole", "AXTitle"};

/// Whether the send chord could still apply once the two costly facts come out the best way.
bool maySend(ComposeWindowFacts facts) {
    // `facts` is a copy, so these hopeful values do not get into the answer the caller is
    // building.
    facts.windowHasMessageList = false;
    facts.sendItemEnabled = true;
    return ComposeSend::shouldSend(facts);
}

} // namespace

std::optional<ComposeWindowFacts> MailFocus::makeComposeWindowFacts(std::int32_t pid, const AXBudget& budget,
                                                                    const MailAdapterState& mailState,
                                                                    ComposeTies* ties) {
    const AXElement app = ax_.createApplication(pid);
    budgeted(app, budget);
    const std::optional<AXElement> window = AX::element(AX::attribute(ax_, app, "AXFocusedWindow"));
    if (!window) {
        return std::nullopt;
    }
    const AXAttributes read = budgetedRead(*window, windowAttributes, budget);
    ComposeWindowFacts facts;
    facts.windowRole = read.string("AXRole");
    facts.windowSubrole = read.string("AXSubrole");
    if (ties) {
        facts.isTied = ties->original(*window).has_value();
        facts.subject = read.string("AXTitle");
        const std::optional<MailStrings> strings = mailState.cachedStrings(pid);
        facts.subjectPrefixes = strings ? SubjectPrefixes::fromMailStrings(*strings) : std::nullopt;
    }
    // On the key path: nothing more is asked of Mail once a send is ruled out.
    if (!maySend(facts)) {
        return facts;
    }
    // The menu test comes first, and when it holds the window's children are not read at all.
    // Either finding leaves the list and the Send item unasked.
    if (focusIsInMenu(app, budget) || windowChildren(*window, budget).hasSheetOrPopover) {
        facts.modalUIOpen = true;
        return facts;
    }
    facts.windowHasMessageList = messageListPresence(*window, budget);
    // An empty answer means the list search gave up. It does not equal false, so the Send item is
    // then left alone, just as when a list was found.
    if (facts.windowHasMessageList == false) {
        facts.sendItemEnabled = sendItemEnabled(app, pid, budget, mailState);
    }
    return facts;
}

bool MailFocus::focusIsInMenu(const AXElement& app, const AXBudget& budget) {
    // The application element keeps the time-out its first read was given.
    const std::optional<AXElement> focused = AX::element(AX::attribute(ax_, app, "AXFocusedUIElement"));
    if (!focused) {
        return false;
    }
    // The focused element gets its own time-out before its role is read, from what is left of the
    // budget.
    budgeted(*focused, budget);
    const std::optional<platform::AXValue> role = AX::attribute(ax_, *focused, "AXRole");
    const std::string* text = role ? role->as<std::string>() : nullptr;
    return text && AXRoleName::menuRoles().contains(*text);
}

bool MailFocus::sendItemEnabled(const AXElement& app, std::int32_t pid, const AXBudget& budget,
                                const MailAdapterState& mailState) {
    const std::optional<MailStrings> strings = mailState.cachedStrings(pid);
    const std::optional<MailMenuItemSpec>& item = spec(Command::send).menuItem;
    if (!strings || !item) {
        return false;
    }
    const MailMenuBar::Lookup lookup =
        MailMenuBar::find(ax_, clock_, *item, app, budget.timeout, budget.deadline);
    const auto* found = std::get_if<MailMenuBar::Found>(&lookup);
    // The title is compared as well, so an enabled item with another title does not count as Send.
    return found && found->enabled == true && strings->matches(found->title, MailString::send);
}

} // namespace kestrova
