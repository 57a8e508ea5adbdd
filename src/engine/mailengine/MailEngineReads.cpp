/*
 * Answers questions about Mail outside any Command: the context the keys would meet now, Mail's
 * structure, its mailboxes and its flag names. The public methods must be called on the main
 * queue. The context label is worked out there and returned, while the reads that take a
 * completion do their work on the self-check queue and deliver the value back on the main queue.
 * When such a read cannot start, its completion runs before the call returns, so callers must be
 * ready for both orders.
 */
#include "core/commands/CommandContextRules.hpp"
#include "core/diagnostics/StructureDump.hpp"
#include "core/mail/MailboxList.hpp"
#include "core/support/RawValues.hpp"
#include "engine/accessibility/AX.hpp"
#include "engine/keyboard/LayoutScanner.hpp"
#include "engine/mail/MailFocus.hpp"
#include "engine/mail/MailMenuBar.hpp"
#include "engine/mail/MailSidebar.hpp"
#include "engine/mail/MailStructureReader.hpp"
#include "engine/mail/MailboxSource.hpp"
#include "engine/mailengine/MailEngine.hpp"
#include "engine/pickers/PickerWork.hpp"
#include "platform/dispatch/Dispatch.hpp"
#include "platform/workspace/Workspace.hpp"

#include <limits>

namespace kestrova {

namespace {

// Kept far below the other limits because currentContextLabel() waits on the main queue, while the
// menu and sidebar reads wait on the self-check queue.
constexpr Duration contextLabelTimeout = Duration::seconds(0.05);
constexpr Duration flagMenuReadTimeout = Duration::seconds(0.5);
constexpr Duration flagNamesSpan = Duration::seconds(2.0);
constexpr Duration sidebarRowsSpan = Duration::seconds(1.0);

MailboxSource::MenuRead moveToMenu(platform::Accessibility& ax, platform::Clock& clock, std::int32_t pid) {
    return MailboxSource::readMenuTree(ax, clock, pid, MailboxList::moveToMenuItem(), false);
}

// An empty list stands both for a sidebar that was not found and for rows that could not be read;
// the caller cannot tell these apart.
std::vector<MailboxSidebarRow> sidebarRows(platform::Accessibility& ax, platform::Clock& clock,
                                           std::int32_t pid) {
    const MailSidebar::Found found =
        MailSidebar::find(ax, clock, pid, MailSidebar::Caller::mailboxList, AbsoluteTime::never());
    const auto* outline = std::get_if<MailSidebar::Found::Outline>(&found.value);
    if (!outline) {
        return {};
    }
    // The span starts once the outline is found, so the search above, which has no deadline, does
    // not eat into the time for reading rows.
    const AbsoluteTime deadline = clock.now() + sidebarRowsSpan;
    auto rows = MailSidebar::rows(ax, clock, outline->outline, deadline, MailSidebar::Caller::mailboxList);
    return rows ? std::move(rows->rows) : std::vector<MailboxSidebarRow>{};
}

// Combines the move-to menu with the sidebar rows, using the same PickerWork step that builds a
// picker's content. Any result other than an offer of mailboxes becomes an empty list.
std::vector<MailboxEntry> goToEntries(platform::Accessibility& ax, platform::Clock& clock, std::int32_t pid) {
    const MailboxSource::MenuRead menu = moveToMenu(ax, clock, pid);
    const PickerLoad load = PickerWork::goToLoaded(menu, sidebarRows(ax, clock, pid));
    if (const auto* offer = load.as<PickerLoad::Offer>()) {
        if (const auto* mailboxes = offer->content.as<PickerContent::Mailboxes>()) {
            return mailboxes->entries;
        }
    }
    return {};
}

// Uses the move-to menu alone, without the sidebar rows that goToEntries() adds. A menu that could
// not be read gives an empty list.
std::vector<MailboxEntry> filingEntries(platform::Accessibility& ax, platform::Clock& clock,
                                        std::int32_t pid) {
    const MailboxSource::MenuRead menu = moveToMenu(ax, clock, pid);
    const auto* read = std::get_if<MailboxSource::MenuRead::Read>(&menu.value);
    return read ? MailboxList::entries(read->nodes, true) : std::vector<MailboxEntry>{};
}

std::map<FlagColor, std::string> flagNames(platform::Accessibility& ax, platform::Clock& clock,
                                           std::int32_t pid) {
    const platform::AXElement app = ax.createApplication(pid);
    ax.setMessagingTimeout(app, flagMenuReadTimeout.inSecondsFloat());
    // Fixed once before the loop, so the lookups share one span of 2 seconds instead of getting 2
    // seconds apiece. At 0.5 seconds a wait, four full waits use it up.
    const AbsoluteTime deadline = clock.now() + flagNamesSpan;
    std::map<FlagColor, std::string> names;
    for (const FlagColor color : allCases<FlagColor>()) {
        const MailMenuBar::Lookup lookup =
            MailMenuBar::find(ax, clock, menuItem(color), app, flagMenuReadTimeout, deadline);
        const auto* found = std::get_if<MailMenuBar::Found>(&lookup);
        // A color whose menu item is not found, or has no title, is left out of the map, so
        // callers must not count on an entry for every color.
        if (found && found->title) {
            names[color] = *found->title;
        }
    }
    return names;
}

// With several running copies of Mail, the first one listed is taken.
std::optional<std::int32_t> runningMailPid(platform::Workspace& workspace) {
    const std::vector<platform::RunningApplication> mails =
        workspace.runningApplications(std::string(MailEngine::mailBundleIdentifier));
    return mails.empty() ? std::nullopt : std::optional(mails.front().pid);
}

/// Runs `read` on the self-check queue and hands its value to `completion` on the main queue.
template <typename Read, typename Completion>
void readOnSelfCheckQueue(const MailEngine::Ports& ports, platform::SerialQueue& queue, Read read,
                          Completion completion) {
    queue.async(
        [main = ports.dispatch.mainQueue(), read = std::move(read), completion = std::move(completion)] {
            // `read()` is called while this inner lambda is being built, so it still runs on the
            // self-check queue; only the finished value travels to the main queue. Moving the call
            // into the lambda's body would block the main queue for the whole read.
            main->async([value = read(), completion] { completion(value); });
        });
}

/// The opening the mailbox and flag reads share: none at once, on the caller's thread, when the
/// process is untrusted or Mail is not running; otherwise `read` of Mail's pid.
template <typename Read, typename Completion>
void readMail(const MailEngine::Ports& ports, platform::SerialQueue& queue, Read read,
              Completion completion) {
    // Trust is tested first, so an untrusted process never asks the workspace for Mail.
    const std::optional<std::int32_t> pid =
        ports.ax.isProcessTrusted(false) ? runningMailPid(ports.workspace) : std::nullopt;
    if (!pid) {
        completion(std::nullopt);
        return;
    }
    // The work runs after this call has returned, so it takes its own copy of the ports and the
    // pid. Its value is wrapped in an optional: a read that ran but found nothing arrives as an
    // empty container, distinct from the `nullopt` given above.
    readOnSelfCheckQueue(
        ports, queue, [ports, pid = *pid, read = std::move(read)] { return std::optional(read(ports, pid)); },
        std::move(completion));
}

} // namespace

const LayoutFallback& MailEngine::keyboardLayout() const {
    requireMainQueue("MailEngine::keyboardLayout");
    return layout_->fallback();
}

// Goes through the conditions for handling keys in order and names the first that fails: trust,
// Mail in front, keyboard focus inside Mail, a readable focus, a known context.
std::string MailEngine::currentContextLabel() {
    requireMainQueue("MailEngine::currentContextLabel");
    platform::Accessibility& ax = ports_.ax;
    if (!ax.isProcessTrusted(false)) {
        return "Accessibility unavailable";
    }
    const std::optional<platform::RunningApplication> front = ports_.workspace.frontmostApplication();
    if (!front || !isMail(*front)) {
        return "Mail not frontmost";
    }
    // The frontmost application need not own the keyboard focus, so the two pids are compared; an
    // owner that cannot be read counts as outside Mail.
    const std::optional<std::int32_t> owner = AX::keyboardFocusOwnerPid(ax, contextLabelTimeout);
    if (!owner || *owner != front->pid) {
        return "pass-through (keyboard focus outside Mail)";
    }
    const std::optional<FocusSnapshot> snapshot = focus_->snapshot(front->pid, contextLabelTimeout);
    if (!snapshot) {
        return "pass-through (unknown)";
    }
    if (const std::optional<CommandContext> context = CommandContextClassifier::classify(snapshot)) {
        return StructureDump::contextName(context);
    }
    if (!snapshot->role) {
        return "pass-through (unknown)";
    }
    // A focus with no Command context is described by its raw role: AXTextField with subrole
    // AXSearchField gives "pass-through (AXTextField/AXSearchField)", and without a subrole
    // "pass-through (AXTextField)".
    std::string label = "pass-through (" + *snapshot->role;
    if (snapshot->subrole) {
        label += "/" + *snapshot->subrole;
    }
    return label + ")";
}

void MailEngine::readMailStructure(std::function<void(const MailStructureReading&)> completion) {
    requireMainQueue("MailEngine::readMailStructure");
    const std::optional<std::int32_t> pid = runningMailPid(ports_.workspace);
    if (!pid) {
        // Unlike readMail(), this tells the caller why there is nothing to read. Trust is asked
        // about only when Mail is not running; with Mail running, the reader is started whether or
        // not the process is trusted.
        MailStructureReading reading;
        reading.status = ports_.ax.isProcessTrusted(false)
                             ? MailStructureReading::Status::mailNotRunning
                             : MailStructureReading::Status::accessibilityNotGranted;
        completion(reading);
        return;
    }
    readOnSelfCheckQueue(
        ports_, *selfCheckQueue_,
        [ports = ports_, focus = focus_, pid = *pid] {
            return MailStructureReader::read(ports.ax, ports.clock, pid, *focus);
        },
        std::move(completion));
}

void MailEngine::readMailboxes(
    std::function<void(const std::optional<std::vector<MailboxEntry>>&)> completion) {
    requireMainQueue("MailEngine::readMailboxes");
    readMail(
        ports_, *selfCheckQueue_,
        [](const Ports& ports, std::int32_t pid) { return goToEntries(ports.ax, ports.clock, pid); },
        std::move(completion));
}

void MailEngine::readFilingMailboxes(
    std::function<void(const std::optional<std::vector<MailboxEntry>>&)> completion) {
    requireMainQueue("MailEngine::readFilingMailboxes");
    readMail(
        ports_, *selfCheckQueue_,
        [](const Ports& ports, std::int32_t pid) { return filingEntries(ports.ax, ports.clock, pid); },
        std::move(completion));
}

void MailEngine::readFlagNames(
    std::function<void(const std::optional<std::map<FlagColor, std::string>>&)> completion) {
    requireMainQueue("MailEngine::readFlagNames");
    readMail(
        ports_, *selfCheckQueue_,
        [](const Ports& ports, std::int32_t pid) { return flagNames(ports.ax, ports.clock, pid); },
        std::move(completion));
}

} // namespace kestrova
