/*
 * Locates the mailbox outline in Mail's focused window through the Accessibility interface, then
 * reads, expands and selects its rows. A caller starts with `find`, hands the outline to `rows`,
 * and passes the row elements from there to `expand` and `select`; `selectedRowNames` does its own
 * search. Failed reads are turned into empty results by `attempt`, and `rules` decides for each
 * caller whether such a gap is tolerated. Nothing is cached between calls, but messaging time-outs
 * are set on the elements themselves, so they are set before the calls they are meant to bound.
 */
#include "engine/mail/MailSidebar.hpp"

#include "engine/accessibility/AX.hpp"
#include "engine/accessibility/AXFailure.hpp"
#include "engine/accessibility/AXSearch.hpp"
#include "engine/accessibility/AXTimings.hpp"

#include <algorithm>
#include <set>

namespace kestrova::MailSidebar {

namespace {

using platform::AXElement;

constexpr std::string_view sidebarIdentifier = "MailboxesOutlineView";
// These limits bound the search together with its time budget, so a window with a very large
// element tree cannot hold it up.
constexpr int maxSearchedElements = 3000;
constexpr int maxSearchDepth = 6;
constexpr int maxSearchChildren = 200;
constexpr double smallestSide = 20;
constexpr Duration selectedRowsSearchTime = Duration::seconds(0.3);
constexpr Duration rowFloor = Duration::seconds(0.01);
constexpr int cellChildren = 5;
constexpr int triangleChildren = 4;
constexpr int triangleGrandchildren = 8;
constexpr int confirmedSelectedRows = 10;

const std::vector<std::string> searchAttributes{"AXRole", "AXIdentifier"};
// `rowValue` looks up these same names in the answer, so a name removed here would leave its field
// at the fallback value.
const std::vector<std::string> rowAttributes{"AXDisclosureLevel", "AXDisclosing", "AXSelected"};
const std::vector<std::string> cellAttributes{"AXRole", "AXDescription"};
const std::vector<std::string> confirmationAttributes{"AXSelected"};

// The search does not go below these roles. Message lists and message bodies can hold very many
// elements, which would use up the element limit before the sidebar is reached.
const std::set<std::string>& prunedRoles() {
    static const std::set<std::string> roles{"AXWebArea", "AXTable", "AXRow", "AXCell"};
    return roles;
}

/// Runs a read that may throw, answering nothing for a failure.
template <typename Read> auto attempt(Read read) -> std::optional<decltype(read())> {
    // Only `AXFailure` becomes nothing. When the read itself returns an optional, the result has
    // two layers: the outer one is empty for a failed read, the inner one for an answer without a
    // value. Callers must test both before they dereference.
    try {
        return read();
    } catch (const AXFailure&) {
        return std::nullopt;
    }
}

std::optional<AXElement> focusedWindow(platform::Accessibility& ax, std::int32_t pid) {
    const AXElement app = ax.createApplication(pid);
    ax.setMessagingTimeout(app, AXTimings::readTimeout.inSecondsFloat());
    const auto value = attempt([&] { return AX::attribute(ax, app, "AXFocusedWindow"); });
    const auto* window = value && *value ? (*value)->as<AXElement>() : nullptr;
    return window ? std::optional(*window) : std::nullopt;
}

/// Breadth-first search of the window for the sidebar outline, within `span`.
std::optional<AXElement> outline(platform::Accessibility& ax, const platform::Clock& clock,
                                 const AXElement& window, Duration span) {
    const AX::SearchLimits limits{
        .budget = AXBudget::starting(clock, span, AXTimings::readTimeout, AXTimings::callFloor),
        .maxElements = maxSearchedElements,
        .maxDepth = maxSearchDepth,
        .maxChildren = maxSearchChildren,
        .attributes = searchAttributes,
    };
    return AX::find(ax, window, limits, [](const AXElement&, int depth, const AXAttributes& facts) {
        const auto role = facts.string("AXRole");
        // Identifier and role must both match, and the match is tested before the pruning below.
        // An element whose role could not be read is still descended into, so the sidebar is not
        // lost behind it.
        if (depth >= 1 && facts.string("AXIdentifier") == sidebarIdentifier && role == "AXOutline") {
            return AX::SearchStep::found;
        }
        return role && prunedRoles().contains(*role) ? AX::SearchStep::passOver : AX::SearchStep::descend;
    });
}

// The first child with the role AXCell decides: its description is returned even when absent, and
// later cells are not tried. A child that cannot be read is passed over.
std::optional<std::string> cellName(platform::Accessibility& ax, const AXElement& row) {
    const auto children = attempt([&] { return AX::children(ax, row, cellChildren, false); });
    for (const auto& child : children.value_or(std::vector<AXElement>{})) {
        ax.setMessagingTimeout(child, AXTimings::readTimeout.inSecondsFloat());
        const auto read = attempt([&] { return AX::attributes(ax, child, cellAttributes); });
        if (read && read->string("AXRole") == "AXCell") {
            return read->string("AXDescription");
        }
    }
    return std::nullopt;
}

MailboxSidebarRow rowValue(platform::Accessibility& ax, const AXElement& row, bool readsState) {
    MailboxSidebarRow value{cellName(ax, row).value_or(""), std::nullopt, std::nullopt, false};
    // Stopping here saves one attribute read per row for a caller that needs only names. The state
    // fields then mean "not read", and `selected` stays false.
    if (!readsState) {
        return value;
    }
    if (const auto read = attempt([&] { return AX::attributes(ax, row, rowAttributes); })) {
        const auto level = read->values.find("AXDisclosureLevel");
        if (level != read->values.end()) {
            // The number may arrive as an integer or as a real, so both are accepted; a real 2.0
            // gives level 2. Any other type leaves the level unknown.
            if (const auto* integer = level->second.as<std::int64_t>()) {
                value.level = static_cast<int>(*integer);
            } else if (const auto* real = level->second.as<double>()) {
                value.level = static_cast<int>(*real);
            }
        }
        // `expanded` keeps an unreadable state as unknown, whereas `selected` has no unknown value
        // and falls back to false.
        value.expanded = read->boolean("AXDisclosing");
        value.selected = read->boolean("AXSelected").value_or(false);
    }
    return value;
}

// True means that the write was accepted, not that the state has changed; `select` therefore reads
// the selection back.
bool setTrue(platform::Accessibility& ax, const AXElement& element, const std::string& attribute) {
    return ax.setAttributeValue(element, attribute, platform::AXValue(true)) ==
           platform::AXErrorCode::success;
}

// Writes an array with just this row, so the request is for the row to be the outline's whole
// selection.
bool selectOutlineRow(platform::Accessibility& ax, const AXElement& row, const AXElement& outline) {
    ax.setMessagingTimeout(outline, AXTimings::readTimeout.inSecondsFloat());
    return ax.setAttributeValue(outline, "AXSelectedRows",
                                platform::AXValue(platform::AXValue::Array{row})) ==
           platform::AXErrorCode::success;
}

} // namespace

// Both rule sets are static, so the returned reference stays valid. `namedGoTo` accepts an
// incomplete row list, while `mailboxList` gives up rather than pass a shortened list off as the
// whole one.
const CallerRules& rules(Caller caller) {
    static const CallerRules namedGoTo{.searchTime = Duration::seconds(1),
                                       .unreadableSizeIsHidden = true,
                                       .maxRows = 500,
                                       .readsRowState = false,
                                       .rowReadSpan = Duration::seconds(2),
                                       .emptyNeedsCount = false,
                                       .keepsPartialRows = true};
    static const CallerRules mailboxList{.searchTime = Duration::seconds(0.5),
                                         .unreadableSizeIsHidden = false,
                                         .maxRows = 1000,
                                         .readsRowState = true,
                                         .rowReadSpan = std::nullopt,
                                         .emptyNeedsCount = true,
                                         .keepsPartialRows = false};
    return caller == Caller::namedGoTo ? namedGoTo : mailboxList;
}

Found find(platform::Accessibility& ax, const platform::Clock& clock, std::int32_t pid, Caller caller,
           AbsoluteTime deadline) {
    const CallerRules& rule = rules(caller);
    // Separates "not there" from "ran out of time": a negative answer becomes `TimedOut` once the
    // deadline has passed. An outline that was found is returned even if the deadline passed
    // meanwhile.
    const auto missing = [&](Found notTimedOut) {
        return deadline <= clock.now() ? Found{Found::TimedOut{}} : notTimedOut;
    };
    const auto window = focusedWindow(ax, pid);
    if (!window) {
        return missing({Found::NotFound{}});
    }
    // The shorter span wins. With 0.4 s left, `namedGoTo` searches for 0.4 s instead of its 1 s;
    // with 3 s left, `mailboxList` still stops at 0.5 s.
    const auto found = outline(ax, clock, *window, std::min(deadline.since(clock.now()), rule.searchTime));
    if (!found) {
        return missing({Found::NotFound{}});
    }
    const Duration left = deadline.since(clock.now());
    // The search may have used up the time, so `left` can be negative; the clamp then gives
    // `callFloor`.
    ax.setMessagingTimeout(*found,
                           std::clamp(left, AXTimings::callFloor, AXTimings::readTimeout).inSecondsFloat());
    const auto size =
        AX::size(attempt([&] { return AX::attribute(ax, *found, "AXSize"); }).value_or(std::nullopt));
    // One short side is enough: 200 by 19 counts as small, 20 by 20 does not. An unreadable size
    // is not small and is left to the caller's rule.
    const bool small = size && (size->width < smallestSide || size->height < smallestSide);
    if (small || (!size && rule.unreadableSizeIsHidden)) {
        return missing({Found::Hidden{}});
    }
    return {Found::Outline{*window, *found}};
}

std::optional<Rows> rows(platform::Accessibility& ax, const platform::Clock& clock, const AXElement& outline,
                         AbsoluteTime deadline, Caller caller) {
    const CallerRules& rule = rules(caller);
    ax.setMessagingTimeout(outline, AXTimings::readTimeout.inSecondsFloat());
    const auto elements = attempt([&] { return AX::elements(ax, outline, "AXRows", rule.maxRows); });
    if (!elements) {
        return std::nullopt;
    }
    // An empty list can also come from a sidebar that is not answering properly. Under
    // `emptyNeedsCount`, an error from the count call turns it into nothing, so the caller does
    // not take it for a sidebar without mailboxes.
    if (elements->empty()) {
        if (rule.emptyNeedsCount &&
            ax.attributeValueCount(outline, "AXRows").error != platform::AXErrorCode::success) {
            return std::nullopt;
        }
        return Rows{};
    }
    // The span starts after the row list has been fetched. For `namedGoTo`, a deadline 5 s away
    // gives 2 s for the rows, and one 1.5 s away gives 1.5 s.
    const AbsoluteTime rowDeadline =
        rule.rowReadSpan ? std::min(clock.now() + *rule.rowReadSpan, deadline) : deadline;
    Rows read;
    for (const auto& row : *elements) {
        const Duration left = rowDeadline.since(clock.now());
        // Tested before each row, so a row is read whole or not at all. If time runs out after 120
        // of 300 rows, `namedGoTo` gets those 120 and `mailboxList` gets nothing. Running out
        // before the first row gives `namedGoTo` an empty result, the same as an empty sidebar.
        if (!(left > rowFloor)) {
            return rule.keepsPartialRows ? std::optional(std::move(read)) : std::nullopt;
        }
        ax.setMessagingTimeout(row, std::min(left, AXTimings::readTimeout).inSecondsFloat());
        // Both vectors grow together, so index i names the same row in each. A row without a
        // readable name is kept with an empty one, because skipping it in one vector would shift
        // the rest.
        read.rows.push_back(rowValue(ax, row, rule.readsRowState));
        read.elements.push_back(row);
    }
    return read;
}

std::optional<SelectedNames> selectedRowNames(platform::Accessibility& ax, const platform::Clock& clock,
                                              std::int32_t pid) {
    const auto window = focusedWindow(ax, pid);
    const auto found = window ? outline(ax, clock, *window, selectedRowsSearchTime) : std::nullopt;
    if (!found) {
        return std::nullopt;
    }
    ax.setMessagingTimeout(*found, AXTimings::readTimeout.inSecondsFloat());
    // Asking for two rows is enough to tell a single selection from a multiple one without
    // fetching them all.
    const auto selected = attempt([&] { return AX::elements(ax, *found, "AXSelectedRows", 2); });
    if (!selected || selected->size() != 1) {
        return std::nullopt;
    }
    const AXElement& row = selected->front();
    ax.setMessagingTimeout(row, AXTimings::readTimeout.inSecondsFloat());
    const auto parentValue = attempt([&] { return AX::attribute(ax, row, "AXDisclosedByRow"); });
    const auto* parent = parentValue && *parentValue ? (*parentValue)->as<AXElement>() : nullptr;
    // A top-level row has no disclosing row, but a failed read ends here as well, so an absent
    // parent name does not prove that the row is at the top.
    if (!parent) {
        return SelectedNames{cellName(ax, row), std::nullopt};
    }
    ax.setMessagingTimeout(*parent, AXTimings::readTimeout.inSecondsFloat());
    return SelectedNames{cellName(ax, row), cellName(ax, *parent)};
}

bool expand(platform::Accessibility& ax, const AXElement& row) {
    ax.setMessagingTimeout(row, AXTimings::readTimeout.inSecondsFloat());
    // The direct write is tried first; only when it is refused is the row's triangle looked for
    // and pressed.
    if (setTrue(ax, row, "AXDisclosing")) {
        return true;
    }
    const auto children = attempt([&] { return AX::children(ax, row, triangleChildren, false); });
    // The triangle is sought two levels down, in at most 4 children with 8 grandchildren each, so
    // at most 32 roles are read. The first triangle found decides the result, even if its press
    // fails.
    for (const auto& child : children.value_or(std::vector<AXElement>{})) {
        const auto grandchildren =
            attempt([&] { return AX::children(ax, child, triangleGrandchildren, false); });
        for (const auto& grandchild : grandchildren.value_or(std::vector<AXElement>{})) {
            ax.setMessagingTimeout(grandchild, AXTimings::readTimeout.inSecondsFloat());
            const auto role = ax.copyAttributeValue(grandchild, "AXRole");
            const auto* text = role.error == platform::AXErrorCode::success && role.value
                                   ? role.value->as<std::string>()
                                   : nullptr;
            if (text && *text == "AXDisclosureTriangle") {
                return ax.performAction(grandchild, "AXPress") == platform::AXErrorCode::success;
            }
        }
    }
    return false;
}

bool select(platform::Accessibility& ax, const AXElement& row, const AXElement& outline, SelectStyle style) {
    ax.setMessagingTimeout(row, AXTimings::readTimeout.inSecondsFloat());
    if (style == SelectStyle::rowFirst) {
        // The outline is written only when the row refuses, and the selection fails outright only
        // when both writes do.
        if (!setTrue(ax, row, "AXSelected") && !selectOutlineRow(ax, row, outline)) {
            return false;
        }
        // Lenient on purpose: a row that cannot report its selection counts as selected.
        const auto confirmation = attempt([&] { return AX::attributes(ax, row, confirmationAttributes); });
        return !confirmation || confirmation->boolean("AXSelected").value_or(true);
    }
    // The result of the second write is ignored, because the checks below decide whether the row
    // is selected.
    if (!selectOutlineRow(ax, row, outline)) {
        setTrue(ax, row, "AXSelected");
    }
    const auto confirmation = attempt([&] { return AX::attributes(ax, row, confirmationAttributes); });
    // Stricter than `rowFirst`: an unreadable or absent state does not confirm, but leads to the
    // outline's own list of selected rows.
    if (confirmation && confirmation->boolean("AXSelected") == true) {
        return true;
    }
    // Relies on the time-out that `selectOutlineRow` has already set on the outline. At most 10
    // selected rows are compared with the wanted one.
    const auto selected =
        attempt([&] { return AX::elements(ax, outline, "AXSelectedRows", confirmedSelectedRows); });
    return selected && std::find(selected->begin(), selected->end(), row) != selected->end();
}

} // namespace kestrova::MailSidebar
