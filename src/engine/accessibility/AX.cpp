/*
 * Wraps single Accessibility calls so that callers see a value, nothing or a thrown failure, and
 * builds a bounded depth-first walk on those wrappers. The walk applies the budget to an element
 * first, then reads its identifier and its children under the time-out just set, and goes down
 * child by child until every wanted identifier is found. Both collectors run this walk and differ
 * only in the callback they pass. The set of found identifiers is shared by the whole recursion
 * and belongs to the caller.
 */
#include "engine/accessibility/AX.hpp"

#include "engine/accessibility/AXFailure.hpp"

#include <algorithm>
#include <functional>

namespace kestrova::AX {

using platform::AXElement;
using platform::AXError;
using platform::AXValue;
namespace code = platform::AXErrorCode;

namespace {

// The two codes that mean the element simply has no such value. The reads that can throw test for
// them first, so an ordinary gap never becomes a failure.
bool isMissing(AXError error) {
    return error == code::noValue || error == code::attributeUnsupported;
}

/// The elements of an array answer in order, dropping everything else.
std::vector<AXElement> elementsIn(const std::optional<AXValue>& value) {
    // Entries of other types are skipped, so the result can be shorter than the array and
    // positions in it need not match the interface's indexes.
    std::vector<AXElement> found;
    const AXValue::Array* array = value ? value->as<AXValue::Array>() : nullptr;
    if (array == nullptr) {
        return found;
    }
    for (const AXValue& entry : *array) {
        if (const AXElement* element = entry.as<AXElement>()) {
            found.push_back(*element);
        }
    }
    return found;
}

/// Whether an array attribute that answered "illegal argument" is simply empty, as the interface
/// answers for index 0 of an empty array.
bool isEmptyArray(platform::Accessibility& ax, const AXElement& element, const std::string& attribute) {
    // The count must itself succeed: if it fails too, the answer is false and the caller goes on
    // treating the first error as an error.
    const auto count = ax.attributeValueCount(element, attribute);
    return count.error == code::success && count.value == 0;
}

/// Called with each wanted identifier the first time a walk counts it.
using OnFound = std::function<void(const AXElement& element, const std::string& identifier)>;

// The one walk behind both collectors. With `onFound`, an identifier counts only the first time.
void walk(platform::Accessibility& ax, const AXElement& element, const std::set<std::string>& wanted,
          int depth, int width, const AXBudget& budget, std::set<std::string>& found,
          const OnFound* onFound) {
    // Throws instead of returning, because a quiet return would look the same as a subtree without
    // the wanted identifiers. The time-out set here also covers the children read and the
    // callback's read on this element.
    if (!applyBudget(ax, element, budget)) {
        throw AXFailure(code::cannotComplete);
    }
    const std::optional<AXValue> value = attribute(ax, element, "AXIdentifier");
    const std::string* identifier = value ? value->as<std::string>() : nullptr;
    // Without a callback a repeated identifier passes again, which is harmless since inserting it
    // leaves the set unchanged. With one, the second element bearing the same identifier is
    // ignored, so the first one met keeps its value.
    const bool counts = identifier != nullptr && wanted.contains(*identifier) &&
                        (onFound == nullptr || !found.contains(*identifier));
    // Compares sizes only, which is right as long as the set passed in holds nothing but wanted
    // identifiers. An empty wanted set is complete at once, after the root's identifier has been
    // read.
    auto complete = [&] { return found.size() >= wanted.size(); };
    if (counts) {
        // Inserted before the callback runs, so the identifier stays in the set even if the
        // callback's read throws.
        found.insert(*identifier);
        if (onFound != nullptr) {
            (*onFound)(element, *identifier);
        }
    }
    // The depth counts the levels still allowed below this element: 1 reads the element and its
    // children, 0 or less the element alone.
    if (complete() || depth < 1) {
        return;
    }
    // Asks for one child more than allowed, to tell a full element from one that is too wide: with
    // a width of 50 it requests 51, and 51 elements back end the walk. The strict read keeps a
    // failed call from passing for a childless element.
    const std::vector<AXElement> kids = children(ax, element, width + 1, true);
    // The clamp to 0 matters because a negative width cast to an unsigned size would become huge
    // and let any number of children through.
    if (kids.size() > static_cast<std::size_t>(std::max(width, 0))) {
        throw AXFailure(code::failure);
    }
    for (const AXElement& child : kids) {
        walk(ax, child, wanted, depth - 1, width, budget, found, onFound);
        // Stops the remaining siblings as well, and each caller up the recursion makes the same
        // test, so the whole walk unwinds without further reads.
        if (complete()) {
            return;
        }
    }
}

} // namespace

std::optional<AXValue> attribute(platform::Accessibility& ax, const AXElement& element,
                                 const std::string& name) {
    // A successful answer that carries no value also comes back as nothing, so callers cannot tell
    // it from a missing attribute.
    platform::AXValueAnswer answer = ax.copyAttributeValue(element, name);
    if (answer.error == code::success) {
        return std::move(answer.value);
    }
    if (isMissing(answer.error)) {
        return std::nullopt;
    }
    throw AXFailure(answer.error);
}

AXAttributes attributes(platform::Accessibility& ax, const AXElement& element,
                        const std::vector<std::string>& names) {
    const platform::AXValueAnswer answer = ax.copyMultipleAttributeValues(element, names);
    if (answer.error != code::success) {
        throw AXFailure(answer.error);
    }
    const AXValue::Array* slots = answer.value ? answer.value->as<AXValue::Array>() : nullptr;
    // Slots are matched to names by position, so an answer of another length could put values
    // under the wrong names and is refused whole.
    if (slots == nullptr || slots->size() != names.size()) {
        throw AXFailure(code::failure);
    }
    AXAttributes result;
    for (std::size_t index = 0; index < names.size(); ++index) {
        const AXValue& slot = (*slots)[index];
        // One slot's error does not fail the batch. A name whose slot is null or a missing-value
        // error ends up in neither collection, which is how a caller recognises an attribute
        // without a value.
        if (const auto* error = slot.as<platform::AXErrorValue>()) {
            if (!isMissing(error->code)) {
                result.failed.insert(names[index]);
            }
        } else if (!slot.is<platform::AXNull>()) {
            result.values.insert_or_assign(names[index], slot);
        }
    }
    return result;
}

std::vector<AXElement> children(platform::Accessibility& ax, const AXElement& element, int max, bool strict) {
    const platform::AXValueAnswer answer = ax.copyAttributeValues(element, "AXChildren", 0, max);
    AXError error = answer.error;
    if (error == code::success) {
        return elementsIn(answer.value);
    }
    // The extra count call is made only after "illegal argument", so other outcomes cost a single
    // exchange.
    if (isMissing(error) || (error == code::illegalArgument && isEmptyArray(ax, element, "AXChildren"))) {
        return {};
    }
    // A missing permission or a hung application is never taken for an element without children.
    if (strict || error == code::apiDisabled || error == code::cannotComplete) {
        throw AXFailure(error);
    }
    return {};
}

std::vector<AXElement> elements(platform::Accessibility& ax, const AXElement& element,
                                const std::string& attribute, int max) {
    const platform::AXValueAnswer answer = ax.copyAttributeValues(element, attribute, 0, max);
    if (answer.error == code::success) {
        return elementsIn(answer.value);
    }
    if (isMissing(answer.error) ||
        (answer.error == code::illegalArgument && isEmptyArray(ax, element, attribute))) {
        return {};
    }
    throw AXFailure(answer.error);
}

std::optional<AXElement> elementAt(platform::Accessibility& ax, std::int64_t index, const AXElement& element,
                                   const std::string& attribute) {
    if (index < 0) {
        return std::nullopt;
    }
    // Requests a range of one starting at the index. An index past the end yields nothing, whether
    // the interface answers with an error or an empty array.
    const platform::AXValueAnswer answer = ax.copyAttributeValues(element, attribute, index, 1);
    if (answer.error != code::success) {
        return std::nullopt;
    }
    const AXValue::Array* array = answer.value ? answer.value->as<AXValue::Array>() : nullptr;
    const AXElement* first = array != nullptr && !array->empty() ? array->front().as<AXElement>() : nullptr;
    return first != nullptr ? std::optional(*first) : std::nullopt;
}

bool isSettable(platform::Accessibility& ax, const AXElement& element, const std::string& attribute) {
    const platform::AXAnswer<bool> answer = ax.isAttributeSettable(element, attribute);
    if (answer.error == code::success) {
        return answer.value;
    }
    if (isMissing(answer.error)) {
        return false;
    }
    throw AXFailure(answer.error);
}

std::optional<AXElement> element(const std::optional<AXValue>& value) {
    const AXElement* found = value ? value->as<AXElement>() : nullptr;
    return found != nullptr ? std::optional(*found) : std::nullopt;
}

std::optional<platform::AXPoint> point(const std::optional<AXValue>& value) {
    const platform::AXPoint* found = value ? value->as<platform::AXPoint>() : nullptr;
    return found != nullptr ? std::optional(*found) : std::nullopt;
}

std::optional<platform::AXSize> size(const std::optional<AXValue>& value) {
    const platform::AXSize* found = value ? value->as<platform::AXSize>() : nullptr;
    return found != nullptr ? std::optional(*found) : std::nullopt;
}

std::optional<std::int32_t> keyboardFocusOwnerPid(platform::Accessibility& ax, Duration timeout) {
    std::optional<std::int32_t> pid;
    const AXElement systemWide = ax.createSystemWide();
    ax.setMessagingTimeout(systemWide, timeout.inSecondsFloat());
    const platform::AXValueAnswer focused = ax.copyAttributeValue(systemWide, "AXFocusedApplication");
    const AXElement* application =
        focused.error == code::success && focused.value ? focused.value->as<AXElement>() : nullptr;
    // Failures only leave the pid empty instead of returning early, so control still reaches the
    // call below that restores the default time-out.
    if (application != nullptr) {
        const platform::AXAnswer<std::int32_t> owner = ax.pid(*application);
        if (owner.error == code::success) {
            pid = owner.value;
        }
    }
    // The time-out set on the system-wide element is every element's default: put it back.
    ax.setMessagingTimeout(ax.createSystemWide(), 0.5f);
    return pid;
}

bool applyBudget(platform::Accessibility& ax, const AXElement& element, const AXBudget& budget) {
    const Duration remaining = budget.deadline.since(budget.now());
    // Written as a negated comparison so that a time left that is not a number, for which every
    // comparison is false, counts as spent. Exactly the floor is refused too.
    if (!(remaining > budget.floor)) {
        return false;
    }
    // With 0.3 s left and a cap of 0.5 s the call gets 0.3 s; with 4 s left it gets 0.5 s. The
    // time-out holds for later calls on this element until it is set again.
    ax.setMessagingTimeout(element, std::min(remaining, budget.timeout).inSecondsFloat());
    return true;
}

void collectIdentifiers(platform::Accessibility& ax, const AXElement& element,
                        const std::set<std::string>& wanted, int depth, int width, const AXBudget& budget,
                        std::set<std::string>& found) {
    walk(ax, element, wanted, depth, width, budget, found, nullptr);
}

void collectValues(platform::Accessibility& ax, const AXElement& element, const std::set<std::string>& wanted,
                   int depth, int width, const AXBudget& budget, std::set<std::string>& found,
                   std::map<std::string, std::string>& values) {
    // Runs inside the walk, on the element whose time-out was just set. A value that is missing or
    // no string leaves the identifier found but without an entry in the values, while a failed
    // read throws out of the whole walk.
    const OnFound storeValue = [&](const AXElement& owner, const std::string& identifier) {
        const std::optional<AXValue> value = attribute(ax, owner, "AXValue");
        if (const std::string* text = value ? value->as<std::string>() : nullptr) {
            values[identifier] = *text;
        }
    };
    walk(ax, element, wanted, depth, width, budget, found, &storeValue);
}

} // namespace kestrova::AX
