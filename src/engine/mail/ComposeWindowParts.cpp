/*
 * Takes a snapshot of a compose window in two passes: `read` goes once through the direct children
 * to collect identifiers and spot a sheet, then hands those same children to a breadth-first
 * search for editable web areas. Every question put to Accessibility here follows a budget check,
 * so running out of time ends in an exception and not in a partial snapshot. `holdsMessageFocus`
 * later compares a focused element with the snapshot, starting with the comparison that needs no
 * further read.
 */
#include "engine/mail/ComposeWindowParts.hpp"

#include "core/commands/SnippetInsert.hpp"
#include "core/mail/SendAndArchive.hpp"
#include "engine/accessibility/AX.hpp"
#include "engine/accessibility/AXFailure.hpp"
#include "engine/accessibility/AXRoleName.hpp"

#include <deque>
#include <utility>

namespace kestrova {

using platform::AXElement;

namespace {

// Turns a refused budget into an exception, so callers need no check of their own. It is called
// before each question, not once per element, because every answer uses up time.
void budgeted(platform::Accessibility& ax, const AXElement& element, const AXBudget& budget) {
    if (!AX::applyBudget(ax, element, budget)) {
        throw AXBudget::OutOfTime();
    }
}

AXAttributes budgetedRead(platform::Accessibility& ax, const AXElement& element,
                          const std::vector<std::string>& names, const AXBudget& budget) {
    budgeted(ax, element, budget);
    return AX::attributes(ax, element, names);
}

std::optional<std::string> budgetedString(platform::Accessibility& ax, const AXElement& element,
                                          const std::string& name, const AXBudget& budget) {
    budgeted(ax, element, budget);
    const std::optional<platform::AXValue> value = AX::attribute(ax, element, name);
    // A missing value and one that is not a string both come back as nothing.
    const std::string* text = value ? value->as<std::string>() : nullptr;
    return text ? std::optional(*text) : std::nullopt;
}

std::vector<AXElement> budgetedChildren(platform::Accessibility& ax, const AXElement& element,
                                        const AXBudget& budget) {
    budgeted(ax, element, budget);
    return AX::children(ax, element, ComposeWindowParts::maxChildren, true);
}

struct Entry {
    AXElement element;
    int depth = 0;
};

/// Whether the body search may look below an element of `role`.
bool searchesBelow(const std::optional<std::string>& role) {
    // An unread role does not stop the search, since the element may still hold the body further
    // down.
    return !role || (*role != "AXTable" && !AXRoleName::textEntryRoles().contains(*role));
}

/// The editable web areas met breadth-first from `entries`, never below a web area, a table or a
/// text-entry element, nor deeper than the depth limit, and only among the first entries examined.
std::vector<AXElement> searchBodies(platform::Accessibility& ax, std::deque<Entry> entries,
                                    const AXBudget& budget) {
    std::vector<AXElement> bodies;
    // The limit counts entries taken off the queue, not those waiting in it: after 400 the rest
    // are dropped and the bodies met so far are returned.
    for (std::size_t examined = 0; examined < ComposeWindowParts::maxSearchedElements && !entries.empty();
         ++examined) {
        const Entry entry = std::move(entries.front());
        entries.pop_front();
        const std::optional<std::string> role = budgetedString(ax, entry.element, "AXRole", budget);
        if (role == "AXWebArea") {
            budgeted(ax, entry.element, budget);
            if (AX::isSettable(ax, entry.element, "AXValue")) {
                bodies.push_back(entry.element);
            }
            // Applies to a read-only web area too: it is not kept, and nothing below it is looked
            // at.
            continue;
        }
        // The window's children enter at depth 1, so an element at depth 8 is still examined
        // itself, but its children are not fetched.
        if (entry.depth >= ComposeWindowParts::maxBodyDepth || !searchesBelow(role)) {
            continue;
        }
        for (AXElement& child : budgetedChildren(ax, entry.element, budget)) {
            entries.push_back({std::move(child), entry.depth + 1});
        }
    }
    return bodies;
}

} // namespace

ComposeWindowParts ComposeWindowParts::read(platform::Accessibility& ax, const AXElement& window,
                                            const AXBudget& budget) {
    const AXAttributes facts = budgetedRead(ax, window, {"AXRole", "AXSubrole"}, budget);
    ComposeWindowParts parts{window, facts.string("AXRole"), facts.string("AXSubrole")};
    std::deque<Entry> entries;
    for (AXElement& child : budgetedChildren(ax, window, budget)) {
        const AXAttributes read = budgetedRead(ax, child, {"AXRole", "AXIdentifier"}, budget);
        const std::optional<std::string> role = read.string("AXRole");
        parts.hasSheet = parts.hasSheet || role == "AXSheet" || role == "AXPopover";
        if (const std::optional<std::string> identifier = read.string("AXIdentifier")) {
            // The child is copied here because the queue takes it over below; moving it earlier
            // would leave an emptied element in one of the two places.
            parts.fields.try_emplace(*identifier, child);
        }
        entries.push_back({std::move(child), 1});
    }
    // Without a Subject field `bodies` stays empty and `body` answers nothing, which also spares a
    // search of up to 400 elements.
    if (parts.fields.contains(std::string(SendAndArchive::subjectFieldIdentifier))) {
        parts.bodies = searchBodies(ax, std::move(entries), budget);
    }
    return parts;
}

bool ComposeWindowParts::holdsMessageFocus(platform::Accessibility& ax, const AXElement& focused,
                                           const AXBudget& budget) const {
    // With two or more bodies this is nothing, and only the identifier checks further down can
    // still succeed.
    const std::optional<AXElement> only = body();
    if (only && *only == focused) {
        return true;
    }
    const AXAttributes facts =
        budgetedRead(ax, focused, {"AXIdentifier", "AXParent", "AXHighestEditableAncestor"}, budget);
    // Covers focus on an element inside the body, whose highest editable ancestor is then the body
    // itself.
    const std::optional<AXElement> ancestor = facts.element("AXHighestEditableAncestor");
    if (only && ancestor && *ancestor == *only) {
        return true;
    }
    if (SnippetInsert::isMessageFocus(facts.string("AXIdentifier"), false)) {
        return true;
    }
    // Looks one level up and no further: a child of a header field counts, a grandchild does not.
    const std::optional<AXElement> parent = facts.element("AXParent");
    return parent &&
           SnippetInsert::isMessageFocus(budgetedString(ax, *parent, "AXIdentifier", budget), false);
}

std::optional<AXElement> ComposeWindowParts::body() const {
    return bodies.size() == 1 ? std::optional(bodies.front()) : std::nullopt;
}

std::optional<AXElement> ComposeWindowParts::field(const std::string& identifier) const {
    const auto found = fields.find(identifier);
    return found == fields.end() ? std::nullopt : std::optional(found->second);
}

} // namespace kestrova
