#pragma once

#include "core/commands/Command.hpp"
#include "core/mail/DateSort.hpp"
#include "core/support/RawValues.hpp"

#include <array>
#include <optional>
#include <variant>
#include <vector>

namespace kestrova {

/// Which neighbour the user wants selected after messages leave the list.
enum class AfterArchive { older, newer };

template <> struct RawValues<AfterArchive> {
    static constexpr std::array table{
        RawValue{AfterArchive::older, "older"},
        RawValue{AfterArchive::newer, "newer"},
    };
};

/// One reading of Mail's message list.
struct ListState {
    int rowCount = 0;
    /// Row indices, in any order.
    std::vector<int> selectedRows;

    bool operator==(const ListState&) const = default;
};

/// One arrow-key step in the message list.
enum class AfterArchiveMove { up, down };

/// How to end up on the wanted neighbour.
struct AfterArchiveFix {
    /// Mail selected a row next to the wanted one: press one arrow key.
    struct Step {
        AfterArchiveMove move;
        bool operator==(const Step&) const = default;
    };
    /// Nothing is selected: select this row.
    struct Select {
        int row = 0;
        bool operator==(const Select&) const = default;
    };

    std::variant<Step, Select> value;

    static AfterArchiveFix step(AfterArchiveMove move) { return {Step{move}}; }
    static AfterArchiveFix select(int row) { return {Select{row}}; }

    bool operator==(const AfterArchiveFix&) const = default;
};

/// Mail selects some neighbour by its own rule when messages leave the list; these rules work out,
/// from the list before and after, how to put the selection on the neighbour the user chose.
namespace AfterArchiveRepair {

/// The Command takes its messages out of the list under these settings and leaves selecting the
/// next row to Mail.
bool appliesTo(Command command, bool replyLaterArchives, bool quickFileMoves);

/// The arrow key that moves Mail's choice onto the wanted row; nothing when Mail already chose it
/// or the lists do not add up. Needs a known sort.
std::optional<AfterArchiveMove> move(AfterArchive choice, std::optional<DateSort> sort,
                                     const ListState& before, const ListState& after);

/// The row to select when Mail left nothing selected: the wanted neighbour, else the other one.
std::optional<int> rowToSelect(AfterArchive choice, std::optional<DateSort> sort, const ListState& before,
                               const ListState& after);

/// A step when Mail selected a row, a row to select when it selected none.
std::optional<AfterArchiveFix> fix(AfterArchive choice, std::optional<DateSort> sort, const ListState& before,
                                   const ListState& after);

} // namespace AfterArchiveRepair

} // namespace kestrova
