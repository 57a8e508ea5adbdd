#pragma once

#include "core/commands/Command.hpp"
#include "core/feedback/CommandFailure.hpp"
#include "core/gate/SelectModeStep.hpp"

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

namespace kestrova {

/// What a message-list row showed: the texts of its subject, date and sender labels. Tells
/// whether a row index still holds the same message.
struct RowIdentity {
    static constexpr std::string_view subjectIdentifier = "Mail.messageList.cell.view.subjectLabel";
    static constexpr std::string_view dateIdentifier = "Mail.messageList.cell.view.dateLabel";
    static constexpr std::string_view senderIdentifier = "Mail.messageList.cell.view.addressLabel";
    static constexpr std::array<std::string_view, 3> labelIdentifiers{subjectIdentifier, dateIdentifier,
                                                                      senderIdentifier};
    /// How many levels below the row the engine looks for the labels.
    static constexpr int maxDepth = 4;

    std::optional<std::string> subject{};
    std::optional<std::string> date{};
    std::optional<std::string> sender{};

    /// Picks the three texts from label texts keyed by accessibility identifier.
    static RowIdentity fromLabels(const std::map<std::string, std::string, std::less<>>& labels);

    /// Enough is readable to tell messages apart: a date, and a subject or a sender.
    bool isKnown() const;

    bool operator==(const RowIdentity&) const = default;
};

/// Mail's message list as read just now.
struct MessageListFacts {
    int rowCount = 0;
    std::set<int> selected{};
    /// The row with keyboard focus.
    std::optional<int> focusedRow{};

    bool operator==(const MessageListFacts&) const = default;
};

/// One Select Mode session's state: a ring on one row of the message list that moves without
/// changing the selection, and the selection the session has built. Every step returns a new
/// value; Mail's list is re-read and compared before anything is written.
struct SelectMode {
    /// Rows a session may hold selected.
    static constexpr int maxSelection = 1000;
    static constexpr std::string_view selectionChangedToast = "Selection changed";
    /// Select Mode is offered; the base keymaps bind its key only while this holds.
    static constexpr bool ships = true;

    /// The row index of the ringed row.
    int ring = 0;
    /// What the ringed row showed when the ring arrived; nothing when it was unreadable.
    std::optional<RowIdentity> ringIdentity{};
    /// The rows the session has selected; after every step this is Mail's selection.
    std::set<int> selection{};
    /// The list's row count when it was last read.
    int rowCount = 0;

    struct Started;
    struct Failed;
    using Start = std::variant<Started, Failed>;

    /// Write this complete selection into Mail.
    struct Write {
        std::set<int> selection{};
        bool operator==(const Write&) const = default;
    };
    /// Leave Select Mode and leave Mail's selection as it is.
    struct ExitKeeping {
        bool operator==(const ExitKeeping&) const = default;
    };
    /// Mail's list no longer matches the session.
    struct SelectionChanged {
        bool operator==(const SelectionChanged&) const = default;
    };
    /// Select only this row, then open it.
    struct SelectOnly {
        int row = 0;
        bool operator==(const SelectOnly&) const = default;
    };
    using Toggle = std::variant<Write, ExitKeeping, SelectionChanged>;
    using Open = std::variant<SelectOnly, SelectionChanged>;

    /// The step a Command performs, with Select Mode on (`active`) or off; nothing when it runs as usual.
    static std::optional<SelectModeStep> step(Command command, bool active);
    /// Whether a Command leaves Select Mode's keys on: it does nothing to the selection or to Mail.
    static bool keepsMode(Command command);

    /// Starts a session from Mail's selection. `identity` is asked once, for the ringed row.
    [[nodiscard]] static Start start(const MessageListFacts& list,
                                     const std::function<std::optional<RowIdentity>(int)>& identity);

    /// Where the ring goes for a step: clamped to the list, never wrapping; unchanged in an empty list.
    int ringTarget(int by) const;
    /// The session with the ring on another row; the selection is untouched.
    SelectMode movingRing(int to, std::optional<RowIdentity> identity, int rowCount) const;
    /// Toggles the ringed row, given its identity and the list as read now.
    [[nodiscard]] Toggle toggle(const std::optional<RowIdentity>& rowNow, const MessageListFacts& list) const;
    /// Opens the ringed row, given its identity and the list as read now.
    [[nodiscard]] Open open(const std::optional<RowIdentity>& rowNow, const MessageListFacts& list) const;
    /// The session after a selection was written and read back.
    SelectMode written(std::set<int> selected, int rowCount) const;
    /// Whether Mail's selection was changed by other means.
    bool isChangedElsewhere(const std::set<int>& selectedNow) const;

    bool operator==(const SelectMode&) const = default;
};

struct SelectMode::Started {
    SelectMode mode{};
    bool operator==(const Started&) const = default;
};

struct SelectMode::Failed {
    CommandFailure failure;
    bool operator==(const Failed&) const = default;
};

} // namespace kestrova

template <> struct std::hash<kestrova::RowIdentity> {
    std::size_t operator()(const kestrova::RowIdentity& identity) const noexcept {
        const auto text = [](const std::optional<std::string>& value) {
            return value ? std::hash<std::string>{}(*value) : 0;
        };
        return (text(identity.subject) * 31 + text(identity.date)) * 31 + text(identity.sender);
    }
};
