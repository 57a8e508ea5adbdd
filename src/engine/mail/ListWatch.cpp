/*
 * Measures Mail's message list on both sides of a change: `before` finds the list in the focused
 * window and counts its rows and selection, and `after` takes that reading back and polls the same
 * list until the counts settle or time runs out. Both use `counts`, which asks for numbers alone,
 * and `selectedIndices`, which fetches the rows themselves. The other two queries stand apart: one
 * reads check marks from a Mail menu, the other compares the sidebar's selection with Mail's own
 * inbox names. A count that cannot be read is passed on as nothing, never as zero.
 */
#include "engine/mail/ListWatch.hpp"

#include "core/commands/InboxZero.hpp"
#include "core/mail/MailMenuIdentifier.hpp"
#include "engine/accessibility/AX.hpp"
#include "engine/accessibility/AXFailure.hpp"
#include "engine/accessibility/AXTimings.hpp"
#include "engine/mail/MailMenuBar.hpp"
#include "engine/mail/MailSidebar.hpp"

#include <set>
#include <string>

namespace kestrova {

using platform::AXElement;
using platform::AXValue;

namespace {

constexpr Duration cachedSearchBudget = Duration::seconds(0.15);
// The two searches of `before` run one after the other, so together they are granted 0.15 + 0.3 =
// 0.45 s.
constexpr Duration freshSearchBudget = Duration::seconds(0.3);
constexpr Duration marksBudget = Duration::seconds(0.5);

// Whatever else the search answered becomes nothing, which is what makes `before` try again.
std::optional<AXElement> listIn(const MailFocus::ListSearch& search) {
    const auto* found = std::get_if<MailFocus::Found>(&search);
    return found ? std::optional<AXElement>(found->list) : std::nullopt;
}

std::optional<int> integerIn(const AXValue& value) {
    if (const auto* integer = value.as<std::int64_t>()) {
        return static_cast<int>(*integer);
    }
    if (const auto* real = value.as<double>()) {
        // A real number loses its fraction: 4.0 and 4.9 both give 4.
        return static_cast<int>(*real);
    }
    return std::nullopt;
}

} // namespace

ListWatch::ListWatch(MailFocus& focus, const MailAccess& access) : focus_(focus), access_(access) {}

std::optional<ListWatch::Before> ListWatch::before(std::int32_t pid, bool selectedRows) {
    const std::optional<AXElement> window = focus_.focusedWindow(pid, AXTimings::readTimeout);
    if (!window) {
        return std::nullopt;
    }
    // The first search gets the shorter span; the longer one is paid for only when the first
    // yields no list.
    std::optional<AXElement> list =
        listIn(focus_.messageListSearch(*window, AXTimings::readTimeout, true, cachedSearchBudget));
    if (!list) {
        list = listIn(focus_.messageListSearch(*window, AXTimings::readTimeout, false, freshSearchBudget));
    }
    if (!list) {
        return std::nullopt;
    }
    // `counts` sets no time-out of its own, and neither does `after`, which goes on to use this
    // same element.
    access_.ax.setMessagingTimeout(*list, AXTimings::readTimeout.inSecondsFloat());
    const Counts read = counts(*list);
    // Tests whether the counts were read, not their size: an empty list or a selection of 0
    // passes.
    if (!read.rows || !read.selected) {
        return std::nullopt;
    }
    // Unread indices do not spoil the reading; the counts are returned with `selectedRows` left
    // empty.
    return Before{*list, *read.rows, *read.selected,
                  selectedRows ? selectedIndices(*list, *read.selected) : std::nullopt};
}

std::optional<ListState> ListWatch::after(const Before& before) {
    // Fixed before the first count, so the time that count takes is part of the wait. With quick
    // answers about 17 pauses of 0.03 s fit into the 0.5 s.
    const AbsoluteTime deadline = access_.now() + settleTime;
    Counts read = counts(before.list);
    while (access_.now() < deadline) {
        if (!read.rows) {
            return std::nullopt;
        }
        // The same row count: Mail has not applied the change yet. Rows but no selection: Mail
        // has not selected the next row yet.
        const bool unchanged = *read.rows == before.rowCount;
        // With 10 rows before: 10 rows now means wait, 9 rows with 0 selected means wait, 9 rows
        // with 1 selected is settled, and 0 rows is settled at once because there is nothing left
        // to select.
        const bool awaitingSelection = !unchanged && *read.rows > 0 && read.selected == 0;
        // While the rows are unchanged a missing selection count is tolerated, since the next poll
        // replaces it; once they have changed it is needed to judge the selection.
        if (!unchanged && !read.selected) {
            return std::nullopt;
        }
        if (!unchanged && !awaitingSelection) {
            break;
        }
        access_.clock.sleep(pollInterval.inSeconds());
        read = counts(before.list);
    }
    // Reached both when the list has settled and when time has run out. In the second case the row
    // count may still equal the one in `before`, so a returned state does not by itself prove a
    // change.
    if (!read.rows || !read.selected) {
        return std::nullopt;
    }
    // Stricter than `before`: without the indices there is no state at all, so a selection of 201
    // rows ends in nothing.
    std::optional<std::vector<int>> indices = selectedIndices(before.list, *read.selected);
    if (!indices) {
        return std::nullopt;
    }
    return ListState{*read.rows, std::move(*indices)};
}

ListWatch::Organization ListWatch::listOrganization(std::int32_t pid) {
    const AXElement app = access_.ax.createApplication(pid);
    access_.ax.setMessagingTimeout(app, AXTimings::readTimeout.inSecondsFloat());
    const MailMenuIdentifier::IdentifierSet& items = MailMenuIdentifier::listStateItems();
    const std::map<std::string, bool> marks = MailMenuBar::marks(
        access_.ax, access_.clock, std::set<std::string>(items.begin(), items.end()),
        std::string(MailMenuIdentifier::viewMenu), app, AXTimings::readTimeout, marksBudget);
    // An item absent from the marks stays nothing, while one read as unchecked is passed on,
    // because unchecked is an answer too.
    const auto conversations = marks.find(std::string(MailMenuIdentifier::organizeByConversation));
    return Organization{
        conversations == marks.end() ? std::nullopt : selectionUnit(conversations->second),
        dateSort(marks),
    };
}

bool ListWatch::showsInbox(std::int32_t pid) {
    const std::optional<MailStrings> strings = access_.strings(pid);
    if (!strings) {
        return false;
    }
    std::vector<std::string> inboxNames;
    for (const MailString name : {MailString::allInboxes, MailString::inbox}) {
        // A name Mail's strings lack is skipped; one of the two is enough to compare with.
        if (std::optional<std::string> text = (*strings)[name]) {
            inboxNames.push_back(std::move(*text));
        }
    }
    // Without a name nothing could match, so the sidebar is not read. False therefore means either
    // no inbox or that it could not be told.
    if (inboxNames.empty()) {
        return false;
    }
    const auto names = MailSidebar::selectedRowNames(access_.ax, access_.clock, pid);
    return names && InboxZero::isInbox(names->row, names->parent, inboxNames);
}

ListWatch::Counts ListWatch::counts(const AXElement& list) {
    return Counts{count(list, "AXRows"), count(list, "AXSelectedRows")};
}

std::optional<int> ListWatch::count(const AXElement& list, const std::string& attribute) {
    const platform::AXAnswer<std::int64_t> answer = access_.ax.attributeValueCount(list, attribute);
    if (answer.error != platform::AXErrorCode::success) {
        return std::nullopt;
    }
    return static_cast<int>(answer.value);
}

std::optional<std::vector<int>> ListWatch::selectedIndices(const AXElement& list, int count) {
    if (count > maxIndexedSelection) {
        return std::nullopt;
    }
    // An empty vector, not nothing: that no row is selected is a valid answer.
    if (count <= 0) {
        return std::vector<int>{};
    }
    std::vector<AXElement> rows;
    try {
        rows = AX::elements(access_.ax, list, "AXSelectedRows", count);
    } catch (const AXFailure&) {
        return std::nullopt;
    }
    // A different number of rows, say 2 fetched after 3 were counted, does not match the count
    // this call was given, so the rows are not used.
    if (rows.size() != static_cast<std::size_t>(count)) {
        return std::nullopt;
    }
    std::vector<int> indices;
    for (const AXElement& row : rows) {
        // Each row is an element of its own and needs its own time-out; the one set on the list is
        // not relied on.
        access_.ax.setMessagingTimeout(row, AXTimings::readTimeout.inSecondsFloat());
        const platform::AXValueAnswer answer = access_.ax.copyAttributeValue(row, "AXIndex");
        const std::optional<int> index = answer.error == platform::AXErrorCode::success && answer.value
                                             ? integerIn(*answer.value)
                                             : std::nullopt;
        // One unreadable index drops them all, as a shortened list would pass for the complete
        // selection.
        if (!index) {
            return std::nullopt;
        }
        indices.push_back(*index);
    }
    return indices;
}

} // namespace kestrova
