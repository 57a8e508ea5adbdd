#pragma once

#include "core/commands/FailureReason.hpp"

#include <variant>

namespace kestrova {

/// A menu look-up that could not finish: `menuBarNotFound`, `timedOut` or `mailNotResponding`.
struct MenuLookupFailed {
    FailureReason reason;
    bool operator==(const MenuLookupFailed&) const = default;
};
/// The search ended without meeting the identifier.
struct MenuLookupMissing {
    bool operator==(const MenuLookupMissing&) const = default;
};

/// The answer of a look-up of one menu item by its identifier, over what a found item carries.
template <typename Found> using MenuLookup = std::variant<Found, MenuLookupFailed, MenuLookupMissing>;

} // namespace kestrova
