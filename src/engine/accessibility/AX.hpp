#pragma once

// The wrappers every Accessibility read goes through. Each turns every code of the interface into
// one fixed outcome: a value, nothing, an empty list, or a thrown `AXFailure`. "No value" and
// "attribute unsupported" are never failures; values of an unexpected type are dropped. None sets
// a messaging time-out except `keyboardFocusOwnerPid`, the budget rule and the walks. They keep no
// state and run on any thread.

#include "engine/accessibility/AXAttributes.hpp"
#include "engine/accessibility/AXBudget.hpp"
#include "platform/ax/Accessibility.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kestrova::AX {

/// One read. Throws `AXFailure` for any code but success, "no value" and "unsupported".
std::optional<platform::AXValue> attribute(platform::Accessibility& ax, const platform::AXElement& element,
                                           const std::string& name);
/// Several attributes in one exchange. Throws `AXFailure` with the call's code, or -25200 for an
/// answer that is not one value per name.
AXAttributes attributes(platform::Accessibility& ax, const platform::AXElement& element,
                        const std::vector<std::string>& names);
/// At most `max` children. "Not permitted" and "cannot complete" always throw; other failures
/// throw only when `strict`, else give no children.
std::vector<platform::AXElement> children(platform::Accessibility& ax, const platform::AXElement& element,
                                          int max, bool strict);
/// At most `max` elements of an array attribute; every failure but the missing ones throws.
std::vector<platform::AXElement> elements(platform::Accessibility& ax, const platform::AXElement& element,
                                          const std::string& attribute, int max);
/// The element at `index` of an array attribute, or nothing; never throws.
std::optional<platform::AXElement> elementAt(platform::Accessibility& ax, std::int64_t index,
                                             const platform::AXElement& element,
                                             const std::string& attribute);
/// Throws `AXFailure` for any code but success, "no value" and "unsupported" (both false).
bool isSettable(platform::Accessibility& ax, const platform::AXElement& element,
                const std::string& attribute);

/// The value if it is an element.
std::optional<platform::AXElement> element(const std::optional<platform::AXValue>& value);
std::optional<platform::AXPoint> point(const std::optional<platform::AXValue>& value);
std::optional<platform::AXSize> size(const std::optional<platform::AXValue>& value);

/// The pid of the application that owns keyboard focus, read with `timeout` on the system-wide
/// element. Leaves the process default time-out at 0.5 s whatever happens.
std::optional<std::int32_t> keyboardFocusOwnerPid(platform::Accessibility& ax, Duration timeout);

/// The budget rule: false when the budget is spent (no more than its floor left, or a time that is
/// not a number); otherwise sets the element's messaging time-out to the smaller of the time left
/// and the budget's cap, and answers true.
bool applyBudget(platform::Accessibility& ax, const platform::AXElement& element, const AXBudget& budget);

/// Adds to `found` which of the `wanted` "AXIdentifier" values occur in the subtree, at most
/// `depth` levels down. Throws `AXFailure` -25204 when the budget runs out, -25200 when an element
/// has more than `width` children, or a read's own failure.
void collectIdentifiers(platform::Accessibility& ax, const platform::AXElement& element,
                        const std::set<std::string>& wanted, int depth, int width, const AXBudget& budget,
                        std::set<std::string>& found);
/// As `collectIdentifiers`, also storing in `values` the "AXValue" string of the first element
/// met with each wanted identifier.
void collectValues(platform::Accessibility& ax, const platform::AXElement& element,
                   const std::set<std::string>& wanted, int depth, int width, const AXBudget& budget,
                   std::set<std::string>& found, std::map<std::string, std::string>& values);

} // namespace kestrova::AX
