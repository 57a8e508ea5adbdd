/*
 * Reads Mail's menu bar through accessibility calls, in two ways. `find` and `marks` share `walk`,
 * a breadth-first search that stops as soon as its visitor is satisfied; `readTree` uses
 * `TreeRead`, a depth-first recursion that builds nodes. Below these, `check` applies the budget
 * to an element before it is queried and throws when time is up. The exceptions pass through the
 * helpers and are caught in the entry points, where each turns them into its own kind of answer: a
 * failure reason, nothing, or what was gathered so far.
 */
#include "engine/mail/MailMenuBar.hpp"

#include "core/keymap/MailShortcuts.hpp"
#include "core/mail/MailMenuIdentifier.hpp"
#include "engine/accessibility/AX.hpp"
#include "engine/accessibility/AXFailure.hpp"
#include "engine/accessibility/AXTimings.hpp"

#include <utility>

namespace kestrova::MailMenuBar {

using platform::AXElement;
using platform::AXValue;

namespace {

/// The time check before a call on `element`.
void check(platform::Accessibility& ax, const AXElement& element, const AXBudget& budget) {
    // Throwing, rather than returning a flag, lets nested loops and recursion end at once without
    // each level passing the outcome up.
    if (!AX::applyBudget(ax, element, budget)) {
        throw AXBudget::OutOfTime();
    }
}

AXBudget budgetUntil(const platform::Clock& clock, AbsoluteTime deadline, Duration timeout) {
    // The budget keeps a reference to `clock`, so it must not outlive it.
    return AXBudget{deadline, timeout, AXTimings::callFloor, [&clock] { return clock.now(); }};
}

std::optional<std::string> stringIn(const std::optional<AXValue>& value) {
    const std::string* text = value ? value->as<std::string>() : nullptr;
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

// The view borrows the caller's string. Passing a temporary is fine only while the view is used
// within the same full expression, as in `walk`.
std::optional<std::string_view> viewOf(const std::optional<std::string>& text) {
    return text ? std::optional<std::string_view>(*text) : std::nullopt;
}

/// The integer value of a number; nothing for anything else.
std::optional<std::int64_t> integerIn(const AXAttributes& facts, const std::string& name) {
    const auto value = facts.values.find(name);
    if (value == facts.values.end()) {
        return std::nullopt;
    }
    if (const auto* integer = value->second.as<std::int64_t>()) {
        return *integer;
    }
    if (const auto* real = value->second.as<double>()) {
        // A non-finite or huge value is no key code.
        if (*real > -9.0e18 && *real < 9.0e18) {
            // The bounds lie inside the 64-bit range of about ±9.22e18, since converting a value
            // outside it is undefined. NaN fails both comparisons. A fraction is cut off: 36.7
            // becomes 36.
            return static_cast<std::int64_t>(*real);
        }
    }
    return std::nullopt;
}

/// The menu bar of `app` and its top menus, each with its identifier.
std::optional<std::vector<std::pair<AXElement, std::optional<std::string>>>>
topMenus(platform::Accessibility& ax, const AXElement& app, const AXBudget& budget) {
    check(ax, app, budget);
    const std::optional<AXElement> bar = AX::element(AX::attribute(ax, app, "AXMenuBar"));
    if (!bar) {
        return std::nullopt;
    }
    check(ax, *bar, budget);
    std::vector<std::pair<AXElement, std::optional<std::string>>> menus;
    for (const AXElement& menu : AX::children(ax, *bar, maxTopMenus, true)) {
        check(ax, menu, budget);
        // A menu without an identifier is still listed, with nothing in its place, so that
        // positions match the bar's order.
        menus.emplace_back(menu, stringIn(AX::attribute(ax, menu, "AXIdentifier")));
    }
    return menus;
}

// Unless all titles are kept, an item with no identifier loses its title, because nothing shows
// that the title is Mail's own.
bool keepsTitle(const std::optional<std::string>& identifier, TreeReading reading) {
    if (reading.keepsAllTitles) {
        return true;
    }
    return identifier && identifier->starts_with(MailMenuIdentifier::menuBarPrefix) &&
           !MailMenuIdentifier::titlesWithUserContent().contains(*identifier);
}

MailMenuNode nodeFrom(const AXAttributes& facts, TreeReading reading) {
    MailMenuNode node;
    node.identifier = facts.string("AXIdentifier");
    if (keepsTitle(node.identifier, reading)) {
        node.title = facts.string("AXTitle");
    }
    node.enabled = facts.boolean("AXEnabled");
    node.keyEquivalent = facts.string("AXMenuItemCmdChar");
    if (node.keyEquivalent && node.keyEquivalent->empty()) {
        node.keyEquivalent.reset();
    }
    node.glyph = integerIn(facts, "AXMenuItemCmdGlyph");
    // Zero is treated as no glyph, just as an empty string above is treated as no key. An item
    // reporting "" and 0 therefore ends with neither modifiers nor a virtual key, even if it
    // reported them.
    if (node.glyph == 0) {
        node.glyph.reset();
    }
    // Modifiers and a key code mean nothing without a key to press.
    if (node.keyEquivalent || node.glyph) {
        node.modifiers = integerIn(facts, "AXMenuItemCmdModifiers");
        node.virtualKey = integerIn(facts, "AXMenuItemCmdVirtualKey");
    }
    return node;
}

// State of one tree read. `level` and `children` call each other, and `count` runs across the
// whole recursion, so the allowance covers the tree and not each menu. Apart from `reading` and
// `count` it holds references, so it must not outlive the caller's budget and cancellation test.
struct TreeRead {
    platform::Accessibility& ax;
    const AXBudget& budget;
    TreeReading reading;
    const std::function<bool()>& isCancelled;
    int count = 0;

    // `depth` is the depth of the items in `menu`. The first call passes the menu bar itself with
    // 0, so its children, the top menus, become the depth 0 nodes.
    std::vector<MailMenuNode> level(const AXElement& menu, int depth) {
        check(ax, menu, budget);
        std::vector<MailMenuNode> nodes;
        for (const AXElement& item : AX::children(ax, menu, maxMenuItems, true)) {
            // A spent allowance cuts the tree off everywhere, without an error.
            if (count >= treeItemAllowance) {
                return nodes;
            }
            if (isCancelled && isCancelled()) {
                throw Cancelled();
            }
            // Counted before the item is judged, so items skipped below use up the allowance too.
            ++count;
            check(ax, item, budget);
            const AXAttributes facts = AX::attributes(ax, item, treeAttributes());
            const std::optional<std::string> title = facts.string("AXTitle");
            // An item with neither identifier nor visible title, such as a separator, gives no
            // node. The title is tested as read, since `nodeFrom` may drop it from the node.
            if (!facts.string("AXIdentifier") && (!title || title->empty())) {
                continue;
            }
            MailMenuNode node = nodeFrom(facts, reading);
            node.children = children(item, node.identifier, depth);
            nodes.push_back(std::move(node));
        }
        return nodes;
    }

    std::optional<std::vector<MailMenuNode>>
    children(const AXElement& item, const std::optional<std::string>& identifier, int depth) {
        // Mailbox submenus are left unread and answer an empty list without any call. Nothing, by
        // contrast, means that no menu was found or that the submenu was not to be entered.
        if (identifier && MailMenuIdentifier::mailboxSubmenus().contains(*identifier)) {
            return std::vector<MailMenuNode>{};
        }
        // Items at depth 4 are still entered, which gives nodes at depth 5; those are not entered
        // in turn. This check comes before any call, so a refused submenu costs no time.
        if (depth > maxTreeSubmenuDepth ||
            (reading.shortcutSubmenusOnly && !MailShortcuts::readsSubmenu(viewOf(identifier), depth))) {
            return std::nullopt;
        }
        check(ax, item, budget);
        const std::optional<AXElement> menu = submenu(ax, item, budget);
        if (!menu) {
            return std::nullopt;
        }
        return level(*menu, depth + 1);
    }
};

} // namespace

// Each of these lists is built once and names what its reader uses in one batched read. All three
// ask for "AXIdentifier", since identifiers decide both the matches and the submenus to enter.
const std::vector<std::string>& itemAttributes() {
    static const std::vector<std::string> names{"AXIdentifier", "AXTitle", "AXEnabled"};
    return names;
}

const std::vector<std::string>& treeAttributes() {
    static const std::vector<std::string> names{"AXIdentifier",
                                                "AXTitle",
                                                "AXEnabled",
                                                "AXMenuItemCmdChar",
                                                "AXMenuItemCmdModifiers",
                                                "AXMenuItemCmdVirtualKey",
                                                "AXMenuItemCmdGlyph"};
    return names;
}

const std::vector<std::string>& markAttributes() {
    static const std::vector<std::string> names{"AXIdentifier", "AXMenuItemMarkChar"};
    return names;
}

// An item's menu is one of its child elements, known by its role. Only the first
// `maxMenuCandidates` children are tried, and the first match wins.
std::optional<AXElement> submenu(platform::Accessibility& ax, const AXElement& item, const AXBudget& budget) {
    for (const AXElement& child : AX::children(ax, item, maxMenuCandidates, true)) {
        check(ax, child, budget);
        if (stringIn(AX::attribute(ax, child, "AXRole")) == "AXMenu") {
            return child;
        }
    }
    return std::nullopt;
}

// `items` belongs to the caller and is reduced in place, so several walks can share one allowance.
// The function returns nothing to tell a stop by the visitor from a spent allowance or an
// exhausted menu; callers learn the outcome from what their visitor recorded.
void walk(platform::Accessibility& ax, const AXElement& element, const AXBudget& budget, int& items,
          const std::vector<std::string>& attributes, const Visitor& visit) {
    std::vector<AXElement> level{element};
    // The first round reads the menu of `element` itself, and each later round the submenus
    // gathered in the one before. Items near the top are therefore met before deeper ones, and the
    // loop ends early when a round gathers no submenus.
    for (int depth = 0; depth < maxSearchLevels && !level.empty(); ++depth) {
        std::vector<AXElement> next;
        for (const AXElement& owner : level) {
            check(ax, owner, budget);
            const std::optional<AXElement> menu = submenu(ax, owner, budget);
            if (!menu) {
                continue;
            }
            check(ax, *menu, budget);
            for (const AXElement& item : AX::children(ax, *menu, maxMenuItems, true)) {
                if (items <= 0) {
                    return;
                }
                --items;
                check(ax, item, budget);
                const AXAttributes facts = AX::attributes(ax, item, attributes);
                if (visit(item, facts)) {
                    return;
                }
                // Descending depends on the identifier in the batched read, so `attributes` has to
                // include "AXIdentifier".
                if (MailMenuIdentifier::searchesSubmenu(viewOf(facts.string("AXIdentifier")))) {
                    next.push_back(item);
                }
            }
        }
        level = std::move(next);
    }
}

Lookup find(platform::Accessibility& ax, const platform::Clock& clock, const MailMenuItemSpec& spec,
            const AXElement& app, Duration timeout, AbsoluteTime deadline) {
    const AXBudget budget = budgetUntil(clock, deadline, timeout);
    try {
        const auto menus = topMenus(ax, app, budget);
        if (!menus) {
            return Failed{FailureReason::menuBarNotFound};
        }
        // Kept parallel to `menus`, because `searchOrder` answers with indices that are used on
        // `menus` below.
        std::vector<std::optional<std::string>> identifiers;
        for (const auto& menu : *menus) {
            identifiers.push_back(menu.second);
        }
        std::optional<Found> found;
        const Visitor match = [&](const AXElement& item, const AXAttributes& facts) {
            if (facts.string("AXIdentifier") == spec.identifier) {
                found = Found{item, facts.string("AXTitle"), facts.boolean("AXEnabled")};
            }
            return found.has_value();
        };
        // One allowance for all top menus: if the first uses 450 of the 600, 150 remain for the
        // rest. Once it is spent the remaining walks visit nothing, and the answer is `Missing`,
        // not `Failed`.
        int items = searchItemAllowance;
        for (const std::size_t index : spec.searchOrder(identifiers)) {
            walk(ax, (*menus)[index].first, budget, items, itemAttributes(), match);
            if (found) {
                return *found;
            }
        }
        return Missing{};
    } catch (const AXBudget::OutOfTime&) {
        return Failed{FailureReason::timedOut};
    } catch (const AXFailure&) {
        return Failed{FailureReason::mailNotResponding};
    }
}

// All or nothing with regard to errors: a failed call, a passed deadline or a cancellation
// discards the nodes already built. Only the size limits can shorten a tree that is returned.
std::optional<std::vector<MailMenuNode>> readTree(platform::Accessibility& ax, const platform::Clock& clock,
                                                  std::int32_t pid, Duration timeout, Duration budget,
                                                  TreeReading reading,
                                                  const std::function<bool()>& isCancelled) {
    const AXBudget run = AXBudget::starting(clock, budget, timeout, AXTimings::callFloor);
    const AXElement app = ax.createApplication(pid);
    // Bounds the menu bar read below, which comes before the first `check`.
    ax.setMessagingTimeout(app, timeout.inSecondsFloat());
    try {
        const std::optional<AXElement> bar = AX::element(AX::attribute(ax, app, "AXMenuBar"));
        if (!bar) {
            return std::nullopt;
        }
        TreeRead read{ax, run, reading, isCancelled};
        return read.level(*bar, 0);
    } catch (const AXFailure&) {
        return std::nullopt;
    } catch (const AXBudget::OutOfTime&) {
        return std::nullopt;
    } catch (const Cancelled&) {
        return std::nullopt;
    }
}

std::map<std::string, bool> marks(platform::Accessibility& ax, const platform::Clock& clock,
                                  const std::set<std::string>& identifiers, const std::string& topMenu,
                                  const AXElement& app, Duration timeout, Duration budget) {
    std::map<std::string, bool> answer;
    // With nothing to look for, no call is made to Mail. The walk's visitor would otherwise see
    // its goal met only after reading a first item.
    if (identifiers.empty()) {
        return answer;
    }
    const AXBudget run = AXBudget::starting(clock, budget, timeout, AXTimings::callFloor);
    std::optional<AXElement> chosen;
    try {
        check(ax, app, run);
        const std::optional<AXElement> bar = AX::element(AX::attribute(ax, app, "AXMenuBar"));
        if (!bar) {
            return answer;
        }
        check(ax, *bar, run);
        for (const AXElement& menu : AX::children(ax, *bar, maxTopMenus, true)) {
            check(ax, menu, run);
            if (stringIn(AX::attribute(ax, menu, "AXIdentifier")) == topMenu) {
                chosen = menu;
                // Only the first top menu with this identifier is searched.
                break;
            }
        }
        if (!chosen) {
            return answer;
        }
        int items = searchItemAllowance;
        walk(ax, *chosen, run, items, markAttributes(), [&](const AXElement&, const AXAttributes& facts) {
            const std::optional<std::string> identifier = facts.string("AXIdentifier");
            // A failed mark read records nothing, while a mark that is absent or empty without
            // failure records false. Asked for A and B, with A checked and B's read failed, the
            // answer is {A: true}.
            if (identifier && identifiers.contains(*identifier) &&
                !facts.failed.contains("AXMenuItemMarkChar")) {
                const std::optional<std::string> mark = facts.string("AXMenuItemMarkChar");
                answer[*identifier] = mark && !mark->empty();
            }
            // Stops the walk once every identifier has an answer. An identifier met twice
            // overwrites its entry and does not raise the size, so it cannot end the walk too
            // soon.
            return answer.size() == identifiers.size();
        });
    } catch (const AXFailure&) {
    } catch (const AXBudget::OutOfTime&) {
    }
    // What was recorded before a failure stays.
    return answer;
}

// Lists one level only and leaves nested submenus unentered. Unlike `marks`, it drops the items
// already read when a later call fails, so a caller never takes a partial list for a complete one.
// At most `maxMenuItems` entries are listed.
std::optional<std::vector<SubmenuItem>> submenuItems(platform::Accessibility& ax,
                                                     const platform::Clock& clock, const AXElement& item,
                                                     Duration timeout) {
    const AXBudget run = AXBudget::starting(clock, submenuItemsSpan, timeout, AXTimings::callFloor);
    try {
        check(ax, item, run);
        const std::optional<AXElement> menu = submenu(ax, item, run);
        std::vector<SubmenuItem> items;
        if (!menu) {
            return items;
        }
        check(ax, *menu, run);
        for (const AXElement& entry : AX::children(ax, *menu, maxMenuItems, true)) {
            check(ax, entry, run);
            // An entry without a text title, such as a separator, is kept with no title, so the
            // list follows the menu's own order without gaps.
            items.push_back(SubmenuItem{entry, stringIn(AX::attribute(ax, entry, "AXTitle"))});
        }
        return items;
    } catch (const AXFailure&) {
        return std::nullopt;
    } catch (const AXBudget::OutOfTime&) {
        return std::nullopt;
    }
}

} // namespace kestrova::MailMenuBar
