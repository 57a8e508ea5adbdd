/*
 * Carries out the steps of a selection session in Mail's message list: reads the list through
 * Accessibility, lets SelectMode decide, and turns the decision into a result that either keeps
 * the session on with a new mode or ends it. start, toggle and open share one path, in which list
 * finds the table, read takes the count, the selected rows and the focused row, and identity names
 * the ring row. toggle and open then go through write, which sets the selection and polls until
 * Mail reports it back. moveRing needs only the row count. The caller holds the session and must
 * pass the returned mode to the next step.
 */
#include "engine/workflows/MailSelectModeActions.hpp"

#include "core/feedback/FailureToast.hpp"
#include "engine/accessibility/AX.hpp"
#include "engine/accessibility/AXFailure.hpp"

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

namespace kestrova {

using platform::AXElement;
using platform::AXValue;

namespace {

// Switches the session off whatever the result is, so a success can end it too, as when open has
// opened the message.
SelectModeStepResult ended(ActionResult result) {
    return {SelectModeUpdate::off(), std::move(result)};
}

SelectModeStepResult ended(FailureReason reason) {
    return ended(ActionResult::fails(reason));
}

SelectModeStepResult going(SelectMode mode) {
    return {SelectModeUpdate::on(std::move(mode)), ActionResult::ok()};
}

// Takes the number as a whole or a real value; a real one is cut toward zero, so 7.0 gives 7. A
// value of another type counts as no number.
std::optional<int> integerIn(const std::optional<AXValue>& value) {
    if (!value) {
        return std::nullopt;
    }
    if (const auto* whole = value->as<std::int64_t>()) {
        return static_cast<int>(*whole);
    }
    if (const auto* real = value->as<double>()) {
        return static_cast<int>(*real);
    }
    return std::nullopt;
}

bool isLabelIdentifier(const std::string& identifier) {
    return std::ranges::find(RowIdentity::labelIdentifiers, identifier) !=
           RowIdentity::labelIdentifiers.end();
}

} // namespace

// Built on the first call and shared by reference. toggle and open return it by value, so each
// caller gets a copy and the shared result stays as it was.
const SelectModeStepResult& MailSelectModeActions::selectionChanged() {
    static const SelectModeStepResult result = ended(ActionResult::fails(
        FailureReason::selectionChanged, std::nullopt, false, FailureToast::selectionChanged()));
    return result;
}

MailSelectModeActions::MailSelectModeActions(platform::Accessibility& ax, platform::Clock& clock,
                                             const ListNavigation& navigation)
    : ax_(ax), clock_(clock), navigation_(navigation) {}

// Focus goes to the list before anything is read, because the facts handed to SelectMode::start
// include the focused row. A command that came from the list skips this.
SelectModeStepResult MailSelectModeActions::start(CommandContext context, std::int32_t pid) {
    if (context != CommandContext::messageList) {
        ActionResult focused = navigation_.focusMessageList(pid, true);
        if (!focused.succeeded) {
            return ended(std::move(focused));
        }
        // A successful request does not prove that focus has arrived. Read too early, focusedRow
        // could start from an element outside the list and find no row.
        if (!navigation_.waitForListFocus(pid)) {
            return ended(FailureReason::listFocusNotConfirmed);
        }
    }
    const std::optional<AXElement> found = list(pid);
    const std::optional<Read> reading = found ? read(*found, pid) : std::nullopt;
    if (!reading) {
        return ended(FailureReason::messageListNotFound);
    }
    // SelectMode::start picks the row it wants identified. Each call of this function scrolls that
    // row into view and may wait for its labels. A reading exists only when the list was found, so
    // found holds a value here.
    const SelectMode::Start started =
        SelectMode::start(reading->facts, [&](int row) { return identity(*found, row); });
    if (const auto* failed = std::get_if<SelectMode::Failed>(&started)) {
        return ended(ActionResult{.failure = failed->failure});
    }
    return going(std::get<SelectMode::Started>(started).mode);
}

// Reads no selected rows, so this step does not compare Mail's selection with the session's;
// toggle and open hand fresh facts to SelectMode for that.
SelectModeStepResult MailSelectModeActions::moveRing(const SelectMode& mode, int by, std::int32_t pid) {
    const std::optional<AXElement> found = list(pid);
    if (!found) {
        return ended(FailureReason::messageListNotFound);
    }
    // The session's own count stands in when Mail gives none. With the ring at 9 and 6 rows left,
    // the clamp below gives min(9, 5) = 5; an empty list gives 0 rather than -1.
    const int count = rowCount(*found).value_or(mode.rowCount);
    // A list that shrank below the ring first brings the ring back onto its last row.
    const SelectMode clamped{std::min(mode.ring, std::max(count - 1, 0)), std::nullopt, mode.selection,
                             count};
    const int target = clamped.ringTarget(by);
    // Compared with the session's ring, not the clamped one: a ring pulled back from 9 to 5 counts
    // as a move even if the step itself goes no further. Without a move the mode goes back
    // unchanged and no row is scrolled or read.
    if (target == mode.ring) {
        return going(mode);
    }
    return going(mode.movingRing(target, identity(*found, target), count));
}

SelectModeStepResult MailSelectModeActions::toggle(const SelectMode& mode, std::int32_t pid) {
    const std::optional<AXElement> found = list(pid);
    const std::optional<Read> reading = found ? read(*found, pid) : std::nullopt;
    if (!reading) {
        return ended(FailureReason::messageListNotFound);
    }
    // The decision rests on the ring row's identity as it is now and on the fresh reading, not on
    // what the session remembers alone. It has three outcomes: the selection changed, leave and
    // keep the selection, or write a new one.
    const SelectMode::Toggle decision = mode.toggle(identity(*found, mode.ring), reading->facts);
    if (std::holds_alternative<SelectMode::SelectionChanged>(decision)) {
        return selectionChanged();
    }
    // Nothing is written on this path, so Mail's selection stays as the user sees it.
    if (std::holds_alternative<SelectMode::ExitKeeping>(decision)) {
        return ended(ActionResult::ok());
    }
    const std::optional<std::set<int>> kept =
        write(std::get<SelectMode::Write>(decision).selection, *reading, *found);
    if (!kept) {
        return ended(FailureReason::selectionNotKept);
    }
    return going(mode.written(*kept, reading->facts.rowCount));
}

// openMessage is given a process, not a row, so the ring row must first be the whole selection,
// confirmed by write. Each way out of this method ends the session.
SelectModeStepResult MailSelectModeActions::open(const SelectMode& mode, std::int32_t pid) {
    const std::optional<AXElement> found = list(pid);
    const std::optional<Read> reading = found ? read(*found, pid) : std::nullopt;
    if (!reading) {
        return ended(FailureReason::messageListNotFound);
    }
    const SelectMode::Open decision = mode.open(identity(*found, mode.ring), reading->facts);
    const auto* only = std::get_if<SelectMode::SelectOnly>(&decision);
    if (!only) {
        return selectionChanged();
    }
    if (!write({only->row}, *reading, *found)) {
        return ended(FailureReason::selectionNotKept);
    }
    // The deadline is set before the first try, so a first try that takes longer than openSpan is
    // not repeated. With 0.05 s pauses in 0.6 s there are about a dozen retries at most, and the
    // last try's result is the one reported.
    const AbsoluteTime deadline = now() + openSpan;
    ActionResult opened = navigation_.openMessage(pid);
    while (!opened.succeeded && now() < deadline) {
        pauseUntil(openPause, deadline);
        opened = navigation_.openMessage(pid);
    }
    return ended(std::move(opened));
}

// Gives the part of the ring row that shows, cut to the area around the list, so the ring is not
// drawn over its surroundings.
std::optional<platform::AXRect> MailSelectModeActions::ringFrame(int ring, std::int32_t pid) {
    const std::optional<AXElement> found = list(pid);
    const std::optional<AXElement> row = found ? AX::elementAt(ax_, ring, *found, "AXRows") : std::nullopt;
    const std::optional<platform::AXRect> rowFrame = row ? frame(*row) : std::nullopt;
    if (!rowFrame) {
        return std::nullopt;
    }
    // The parent's frame is preferred because the list can reach beyond the scroll area that holds
    // it. The list's own frame is the second choice; with neither, the row's frame is returned
    // uncut and smallestRing is not applied.
    std::optional<platform::AXRect> clip;
    try {
        if (const std::optional<AXElement> parent = AX::element(AX::attribute(ax_, *found, "AXParent"))) {
            clip = frame(*parent);
        }
    } catch (const AXFailure&) {
    }
    if (!clip) {
        clip = frame(*found);
    }
    if (!clip) {
        return rowFrame;
    }
    // The overlap of both rectangles. For a clip from y 100 to 500, a row from 90 to 130 gives 100
    // to 130, 30 tall. A row from 60 to 103 leaves 3, under smallestRing, and gives nothing, as
    // does a row wholly outside, whose height comes out negative.
    const double left = std::max(rowFrame->origin.x, clip->origin.x);
    const double top = std::max(rowFrame->origin.y, clip->origin.y);
    const double right =
        std::min(rowFrame->origin.x + rowFrame->size.width, clip->origin.x + clip->size.width);
    const double bottom =
        std::min(rowFrame->origin.y + rowFrame->size.height, clip->origin.y + clip->size.height);
    if (right <= left || bottom - top < smallestRing) {
        return std::nullopt;
    }
    return platform::AXRect{{left, top}, {right - left, bottom - top}};
}

std::optional<AXElement> MailSelectModeActions::scrollBar(const AXElement& list) {
    return scrollBarOf(ax_, list);
}

std::optional<AXElement> MailSelectModeActions::scrollBarOf(platform::Accessibility& ax,
                                                            const AXElement& list) {
    try {
        const std::optional<AXElement> parent = AX::element(AX::attribute(ax, list, "AXParent"));
        return parent ? AX::element(AX::attribute(ax, *parent, "AXVerticalScrollBar")) : std::nullopt;
    } catch (const AXFailure&) {
        return std::nullopt;
    }
}

// An empty set means that Mail reports no selected row; no value means that the list or its
// selection could not be read.
std::optional<std::set<int>> MailSelectModeActions::selectedIndexes(std::int32_t pid) {
    const std::optional<AXElement> found = list(pid);
    const std::optional<Rows> rows = found ? selectedRows(*found) : std::nullopt;
    if (!rows) {
        return std::nullopt;
    }
    std::set<int> indexes;
    for (const auto& [index, row] : *rows) {
        indexes.insert(index);
    }
    return indexes;
}

// The time-out belongs to the element, so it is set each time the list is looked up. It limits how
// long a busy Mail can hold up a call on the list.
std::optional<AXElement> MailSelectModeActions::list(std::int32_t pid) {
    std::optional<AXElement> found = navigation_.messageList(pid, true);
    if (found) {
        ax_.setMessagingTimeout(*found, callTimeout.inSecondsFloat());
    }
    return found;
}

// Asks for the length of AXRows without fetching the rows. An error gives no value, which callers
// can tell from a count of 0.
std::optional<int> MailSelectModeActions::rowCount(const AXElement& list) {
    const platform::AXAnswer<std::int64_t> count = ax_.attributeValueCount(list, "AXRows");
    if (count.error != platform::AXErrorCode::success) {
        return std::nullopt;
    }
    return static_cast<int>(count.value);
}

// All or nothing: one row without an index discards the whole answer, since a partial map would
// pass for a smaller selection in write and in the facts given to SelectMode.
std::optional<MailSelectModeActions::Rows> MailSelectModeActions::selectedRows(const AXElement& list) {
    std::vector<AXElement> elements;
    try {
        elements = AX::elements(ax_, list, "AXSelectedRows", selectedRowsRead);
    } catch (const AXFailure&) {
        return std::nullopt;
    }
    const AbsoluteTime deadline = now() + indexReadSpan;
    Rows rows;
    for (const AXElement& row : elements) {
        // Each index costs a call to Mail, so the calls share one deadline; rows reached after it
        // count as unreadable.
        const std::optional<int> at = now() < deadline ? index(row) : std::nullopt;
        if (!at) {
            return std::nullopt;
        }
        rows.emplace(*at, row);
    }
    return rows;
}

std::optional<int> MailSelectModeActions::index(const AXElement& row) {
    ax_.setMessagingTimeout(row, callTimeout.inSecondsFloat());
    try {
        return integerIn(AX::attribute(ax_, row, "AXIndex"));
    } catch (const AXFailure&) {
        return std::nullopt;
    }
}

// Focus may rest on something inside a row, so the walk climbs through the parents. With focus on
// a text in a cell, the text and the cell are passed and the row is found third. The row's parent
// must be this list, which keeps out rows of other tables.
std::optional<int> MailSelectModeActions::focusedRow(const AXElement& list, std::int32_t pid) {
    const AXElement app = ax_.createApplication(pid);
    ax_.setMessagingTimeout(app, callTimeout.inSecondsFloat());
    try {
        std::optional<AXElement> element = AX::element(AX::attribute(ax_, app, "AXFocusedUIElement"));
        for (int looked = 0; element && looked < focusedRowWalk; ++looked) {
            ax_.setMessagingTimeout(*element, callTimeout.inSecondsFloat());
            const AXAttributes facts = AX::attributes(ax_, *element, {"AXRole", "AXParent"});
            if (facts.string("AXRole") == "AXRow" && facts.element("AXParent") == list) {
                return index(*element);
            }
            element = facts.element("AXParent");
        }
    } catch (const AXFailure&) {
    }
    return std::nullopt;
}

// A missing focused row does not fail the reading and is kept as no value. facts.selected is
// filled from the keys of rows, so both describe the same selection.
std::optional<MailSelectModeActions::Read> MailSelectModeActions::read(const AXElement& list,
                                                                       std::int32_t pid) {
    const std::optional<int> count = rowCount(list);
    std::optional<Rows> rows = count ? selectedRows(list) : std::nullopt;
    if (!rows) {
        return std::nullopt;
    }
    Read reading{{*count, {}, focusedRow(list, pid)}, std::move(*rows)};
    for (const auto& [index, row] : reading.rows) {
        reading.facts.selected.insert(index);
    }
    return reading;
}

std::optional<RowIdentity> MailSelectModeActions::identity(const AXElement& list, int row) {
    const std::optional<AXElement> element = AX::elementAt(ax_, row, list, "AXRows");
    if (!element) {
        return std::nullopt;
    }
    // The ring row is always brought into view, so the ring can be drawn around it.
    ax_.setMessagingTimeout(*element, callTimeout.inSecondsFloat());
    ax_.performAction(*element, "AXScrollToVisible");
    // Started after the scroll, so a slow scroll takes nothing from the time for labels. With a
    // 0.2 s span and 0.03 s pauses, quick reads begin at 0, 0.03 and so on up to 0.18; the last
    // pause is cut to 0.02 and no read follows it.
    const AXBudget budget = AXBudget::starting(clock_, identitySpan, identityCallCap, identityFloor);
    while (true) {
        const RowIdentity read = RowIdentity::fromLabels(labels(*element, budget));
        if (read.isKnown()) {
            return read;
        }
        // Mail leaves a row's labels empty for a moment while it fills the row.
        pauseUntil(identityPause, budget.deadline);
        if (now() >= budget.deadline) {
            return std::nullopt;
        }
    }
}

// Searches the row's elements breadth first and stops once each wanted label is found, the budget
// is spent or no element is left. The map may be incomplete; the caller asks RowIdentity whether
// it is enough.
std::map<std::string, std::string, std::less<>> MailSelectModeActions::labels(const AXElement& row,
                                                                              const AXBudget& budget) {
    std::map<std::string, std::string, std::less<>> found;
    std::deque<std::pair<AXElement, int>> queue{{row, 0}};
    while (!queue.empty() && found.size() < RowIdentity::labelIdentifiers.size()) {
        const auto [element, depth] = queue.front();
        queue.pop_front();
        if (!AX::applyBudget(ax_, element, budget)) {
            break;
        }
        std::optional<std::string> identifier;
        std::optional<std::string> value;
        // When this read fails, the element has no identifier and is treated as a plain container,
        // so its children are still searched.
        try {
            const AXAttributes facts = AX::attributes(ax_, element, {"AXIdentifier", "AXValue"});
            identifier = facts.string("AXIdentifier");
            value = facts.string("AXValue");
        } catch (const AXFailure&) {
        }
        // The last element seen with an identifier wins, and one without a value removes the
        // earlier text. Labels are not searched any deeper.
        if (identifier && isLabelIdentifier(*identifier)) {
            if (value) {
                found.insert_or_assign(*identifier, *value);
            } else {
                found.erase(*identifier);
            }
            continue;
        }
        // The row has depth 0 and children get one more. If RowIdentity::maxDepth were 3, elements
        // at depths 0 to 2 would be opened, and those at 3 read but not opened.
        if (depth <= labelParentDepth) {
            for (AXElement& child : AX::children(ax_, element, labelChildren, false)) {
                queue.emplace_back(std::move(child), depth + 1);
            }
        }
    }
    return found;
}

// Succeeds only when Mail reports exactly the wanted rows; a subset or an extra row keeps it
// polling until the deadline.
std::optional<std::set<int>> MailSelectModeActions::write(const std::set<int>& wanted, const Read& read,
                                                          const AXElement& list) {
    AXValue::Array elements;
    for (const int index : wanted) {
        // Rows from the reading are reused, others are looked up by index. One row that cannot be
        // found gives up before anything is written.
        const auto remembered = read.rows.find(index);
        const std::optional<AXElement> row = remembered != read.rows.end()
                                                 ? std::optional(remembered->second)
                                                 : AX::elementAt(ax_, index, list, "AXRows");
        if (!row) {
            return std::nullopt;
        }
        elements.emplace_back(*row);
    }
    // Mail may answer before it has applied the rows, so only a read-back tells what it kept.
    ax_.setAttributeValue(list, "AXSelectedRows", AXValue(std::move(elements)));
    const AbsoluteTime deadline = now() + writeBackSpan;
    while (true) {
        if (const std::optional<Rows> rows = selectedRows(list)) {
            std::set<int> kept;
            for (const auto& [index, row] : *rows) {
                kept.insert(index);
            }
            if (kept == wanted) {
                return kept;
            }
        }
        // Checked after the read, so Mail is asked at least once, and once more after the last
        // shortened pause. A failed read is not final; it only leads to another round.
        if (now() >= deadline) {
            return std::nullopt;
        }
        pauseUntil(writeBackPause, deadline);
    }
}

std::optional<platform::AXRect> MailSelectModeActions::frame(const AXElement& element) {
    try {
        ax_.setMessagingTimeout(element, callTimeout.inSecondsFloat());
        const AXAttributes facts = AX::attributes(ax_, element, {"AXPosition", "AXSize"});
        const auto position = facts.values.find("AXPosition");
        const auto size = facts.values.find("AXSize");
        const std::optional<platform::AXPoint> origin =
            position != facts.values.end() ? AX::point(position->second) : std::nullopt;
        const std::optional<platform::AXSize> extent =
            size != facts.values.end() ? AX::size(size->second) : std::nullopt;
        if (!origin || !extent) {
            return std::nullopt;
        }
        return platform::AXRect{*origin, *extent};
    } catch (const AXFailure&) {
        return std::nullopt;
    }
}

void MailSelectModeActions::pauseUntil(Duration pause, AbsoluteTime deadline) {
    clock_.sleep(std::min(pause, deadline.since(now())).inSeconds());
}

AbsoluteTime MailSelectModeActions::now() const {
    return clock_.now();
}

} // namespace kestrova
