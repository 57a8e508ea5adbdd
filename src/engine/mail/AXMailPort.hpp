#pragma once

// The Mail port over Accessibility, made afresh for each Command run for the Mail process in
// front and used only on that run's thread. Every read carries a messaging time-out of 0.5 s (a
// press 2.0 s) and every walk a budget and size limits; no operation throws, each failure becomes
// its fixed outcome. The row labels, subjects and titles it reads are the user's mail: it hands
// them to its caller and never logs them.

#include "core/mail/MessageRowFacts.hpp"
#include "engine/accessibility/AXBudget.hpp"
#include "engine/mail/ComposeTies.hpp"
#include "engine/mail/MailAccess.hpp"
#include "engine/mail/MailFocus.hpp"
#include "engine/mail/MailPort.hpp"
#include "platform/ax/Accessibility.hpp"
#include "platform/clock/Clock.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

/// A node of the Accessibility port: one element.
class AXNode final : public MailNode {
public:
    explicit AXNode(platform::AXElement element) : element(std::move(element)) {}

    const platform::AXElement element;
};

/// The wall clock and a sleep that blocks the calling thread, both from the clock port.
class RealClock final : public ActionClock {
public:
    /// `clock` must outlive this one.
    explicit RealClock(platform::Clock& clock) : clock_(clock) {}

    AbsoluteTime now() const override { return clock_.now(); }
    void sleep(Duration span) override { clock_.sleep(span.inSeconds()); }

private:
    platform::Clock& clock_;
};

class AXMailPort final : public MailPort {
public:
    /// A selected row as the static reader gives it.
    struct RowRead {
        platform::AXElement row;
        std::optional<MessageRowFacts> facts;
        bool operator==(const RowRead&) const = default;
    };

    /// `focus` and `ties` are the engine's shared ones; they and everything `access` refers to
    /// must outlive the port.
    AXMailPort(const MailAccess& access, std::int32_t pid, MailFocus& focus, ComposeTies& ties);
    AXMailPort(const AXMailPort&) = delete;
    AXMailPort& operator=(const AXMailPort&) = delete;

    ActionClock& clock() override { return clock_; }
    std::int32_t pid() const { return pid_; }

    MenuItemLookup menuItem(const MailMenuItemSpec& spec) override;
    PressOutcome press(const std::shared_ptr<MailNode>& item) override;
    std::optional<MailStrings> strings() override;
    MailboxLookup mailbox(const std::shared_ptr<MailNode>& below, const std::vector<std::string>& path,
                          bool exact) override;
    MailboxSource::Result pressMailbox(const MailboxEntry& entry, const MailMenuItemSpec& menuItem,
                                       AbsoluteTime deadline) override;

    std::shared_ptr<MailNode> focusedWindow() override;
    std::shared_ptr<MailNode> viewerWindow(const std::shared_ptr<MailNode>& excluding) override;
    std::shared_ptr<MailNode> messageList(const std::shared_ptr<MailNode>& window, Duration budget) override;
    std::optional<std::vector<SelectedRow>> selectedRows(const std::shared_ptr<MailNode>& list,
                                                         Duration budget) override;
    std::optional<std::vector<std::optional<bool>>> selectedRowsUnread(std::optional<bool> stopAt) override;
    ComposeHeaders composeHeaders(const std::shared_ptr<MailNode>& window, Duration budget) override;
    SendAndArchive::CloseLook closeLook(const std::shared_ptr<MailNode>& window) override;
    std::optional<ComposeTie> tie(const std::shared_ptr<MailNode>& window) override;
    void forgetTie(const std::shared_ptr<MailNode>& window) override;
    bool isOpen(const std::shared_ptr<MailNode>& window) override;
    std::optional<std::string> title(const std::shared_ptr<MailNode>& node) override;
    void raise(const std::shared_ptr<MailNode>& window) override;
    bool isSame(const std::shared_ptr<MailNode>& first, const std::shared_ptr<MailNode>& second) override;

    /// The rows of `list`'s "AXSelectedRows" (at most 50) with their labels, read before
    /// `deadline`; empty when none is selected, nothing when the selection
    /// cannot be read.
    static std::optional<std::vector<RowRead>> selectedRows(platform::Accessibility& ax,
                                                            const platform::Clock& clock,
                                                            const platform::AXElement& list,
                                                            AbsoluteTime deadline);
    /// The labels of one row, or nothing when they cannot be read before `deadline`.
    static std::optional<MessageRowFacts> rowFacts(platform::Accessibility& ax, const platform::Clock& clock,
                                                   const platform::AXElement& row, AbsoluteTime deadline);

private:
    /// The element of a node this kind of port made; any other node stops the process.
    static const platform::AXElement& elementOf(const std::shared_ptr<MailNode>& node);
    static std::shared_ptr<MailNode> nodeOf(platform::AXElement element);
    static std::optional<MessageRowFacts> rowFacts(platform::Accessibility& ax,
                                                   const platform::AXElement& row, const AXBudget& budget);
    AXBudget budgetUntil(AbsoluteTime deadline) const;
    /// The list of `window`, from the cache first, then searched afresh for up to a second.
    std::optional<platform::AXElement> focusedList(const platform::AXElement& window);
    std::optional<bool> rowIsUnread(const platform::AXElement& row, const AXBudget& budget);
    /// The element of `window`'s subtree bearing `identifier`, breadth first, never inside a web area.
    std::optional<platform::AXElement> field(const platform::AXElement& window, const std::string& identifier,
                                             AbsoluteTime deadline);
    void appendTokens(const platform::AXElement& field, AbsoluteTime deadline,
                      std::vector<std::string>& tokens);
    std::optional<std::string> stringValue(const platform::AXElement& element, const std::string& attribute);
    bool showsSheet(const platform::AXElement& window);

    MailAccess access_;
    RealClock clock_;
    std::int32_t pid_;
    platform::AXElement app_;
    MailFocus& focus_;
    ComposeTies& ties_;
};

} // namespace kestrova
