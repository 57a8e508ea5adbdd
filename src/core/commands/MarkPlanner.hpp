#pragma once

// How Mark Read and Mark Unread decide between one press, two presses (the counterpart first,
// then the wanted item) and no press, how a message-list row's unread state is recognised, and
// how the second press waits for Mail.

#include "core/commands/Command.hpp"
#include "core/commands/FailureReason.hpp"
#include "core/mail/MailStrings.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace kestrova {

/// The two titles of Mail's Mark item.
struct MarkTitles {
    /// The title under which the item does what the Command wants.
    MailString own;
    /// The item's other title.
    MailString counterpart;

    bool operator==(const MarkTitles&) const = default;
};

/// The decision for one Mark press.
struct MarkPlan {
    /// End the Command with this failure; nothing was pressed.
    struct Fail {
        FailureReason reason;
        bool operator==(const Fail&) const = default;
    };
    /// The wanted title is showing: press it once.
    struct PressExpected {
        bool operator==(const PressExpected&) const = default;
    };
    /// Every selected message is already in the wanted state: press nothing.
    struct AlreadyDone {
        bool operator==(const AlreadyDone&) const = default;
    };
    /// Press the counterpart, wait for the wanted title, then press it.
    struct PressCounterpartThenExpected {
        bool operator==(const PressCounterpartThenExpected&) const = default;
    };

    std::variant<Fail, PressExpected, AlreadyDone, PressCounterpartThenExpected> value;

    static MarkPlan fail(FailureReason reason) { return {Fail{reason}}; }
    static MarkPlan pressExpected() { return {PressExpected{}}; }
    static MarkPlan alreadyDone() { return {AlreadyDone{}}; }
    static MarkPlan pressCounterpartThenExpected() { return {PressCounterpartThenExpected{}}; }

    bool operator==(const MarkPlan&) const = default;
};

namespace MarkPlanner {

/// The unread indicator inside a message-list row.
inline constexpr std::string_view unreadIndicatorIdentifier = "Mail.messageView.unread";
/// A row's status area; found without the unread indicator, the row counts as read.
inline constexpr std::string_view statusStackIdentifier = "Mail.messageList.cell.view.statusStack";
/// How many levels below a row the row reader looks for those identifiers.
inline constexpr int unreadIndicatorMaxDepth = 6;
inline constexpr FailureReason secondPressNotReadyReason = FailureReason::secondPressNotReady;
/// Seconds: the longest sleep between two attempts of the second press.
inline constexpr double secondPressPollInterval = 0.05;
/// Seconds: how long the second press is attempted at most, from the start of the poll.
inline constexpr double secondPressPollWindow = 0.4;

/// What the row reader looks for below each selected row.
const std::set<std::string, std::less<>>& rowIdentifiers();

/// One attempt of the second press.
template <typename Ready, typename Stop> struct [[nodiscard]] PollAttempt {
    using ReadyValue = Ready;
    using StopValue = Stop;

    struct IsReady {
        Ready value;
        bool operator==(const IsReady&) const = default;
    };
    struct IsStop {
        Stop value;
        bool operator==(const IsStop&) const = default;
    };
    struct NotReady {
        bool operator==(const NotReady&) const = default;
    };

    std::variant<IsReady, IsStop, NotReady> value;

    static PollAttempt ready(Ready value) { return {IsReady{std::move(value)}}; }
    static PollAttempt stop(Stop value) { return {IsStop{std::move(value)}}; }
    static PollAttempt notReady() { return {NotReady{}}; }

    bool operator==(const PollAttempt&) const = default;
};

/// How the poll for the second press ended.
template <typename Ready, typename Stop> struct [[nodiscard]] PollOutcome {
    struct IsReady {
        Ready value;
        bool operator==(const IsReady&) const = default;
    };
    struct Stopped {
        Stop value;
        bool operator==(const Stopped&) const = default;
    };
    struct GaveUp {
        bool operator==(const GaveUp&) const = default;
    };

    std::variant<IsReady, Stopped, GaveUp> value;

    static PollOutcome ready(Ready value) { return {IsReady{std::move(value)}}; }
    static PollOutcome stopped(Stop value) { return {Stopped{std::move(value)}}; }
    static PollOutcome gaveUp() { return {GaveUp{}}; }

    bool operator==(const PollOutcome&) const = default;
};

/// The unread state of a row from the identifiers found below it: true unread, false read,
/// nothing when neither identifier was found.
std::optional<bool> rowIsUnread(const std::set<std::string, std::less<>>& foundIdentifiers);

/// The unread state of a selected row that proves the selection mixed: true for markRead, false
/// for markUnread, nothing for every other Command.
std::optional<bool> mixingRowIsUnread(Command command);

/// The toast when the second press of a two-press plan never became possible.
std::optional<std::string> secondPressNotReadyToast(Command command);

/// The selected rows' unread states in list order, an unknown state being an absent entry;
/// nothing when the rows cannot be read.
using SelectedRowsUnread = std::function<std::optional<std::vector<std::optional<bool>>>()>;

/// The decision for one press of `command`'s Mark item. The rows are read at most once, and
/// only when the decision needs them.
MarkPlan plan(Command command, bool expectedPresent, bool counterpartEnabled,
              const SelectedRowsUnread& selectedRowsUnread);

/// Attempts the second press until it is ready or stops, giving up at the earlier of `deadline`
/// and the poll window after the first clock reading. The attempt is always made at least once.
/// `now` answers seconds, `sleep` takes seconds, `attempt` answers a PollAttempt.
template <typename Now, typename Sleep, typename Attempt>
auto pollSecondPress(double deadline, Now&& now, Sleep&& sleep, Attempt&& attempt) {
    using AttemptResult = std::invoke_result_t<Attempt&>;
    using Outcome = PollOutcome<typename AttemptResult::ReadyValue, typename AttemptResult::StopValue>;
    const double limit = std::min(deadline, now() + secondPressPollWindow);
    while (true) {
        AttemptResult result = attempt();
        if (auto* ready = std::get_if<typename AttemptResult::IsReady>(&result.value)) {
            return Outcome::ready(std::move(ready->value));
        }
        if (auto* stop = std::get_if<typename AttemptResult::IsStop>(&result.value)) {
            return Outcome::stopped(std::move(stop->value));
        }
        const double current = now();
        // Written as "not later" so that a NaN limit gives up instead of polling forever.
        if (!(limit > current)) {
            return Outcome::gaveUp();
        }
        sleep(std::min(limit - current, secondPressPollInterval));
    }
}

} // namespace MarkPlanner

} // namespace kestrova
