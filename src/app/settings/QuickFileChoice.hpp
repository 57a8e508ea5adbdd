#pragma once

#include <string>
#include <variant>

namespace kestrova {

/// What the Quick Filing mailbox chooser is open for.
struct QuickFileChoice {
    /// The mailbox of the filing shortcut with this id.
    struct Replace {
        std::string id;
        bool operator==(const Replace&) const = default;
    };
    /// A new filing shortcut.
    struct Add {
        bool operator==(const Add&) const = default;
    };
    using Value = std::variant<Replace, Add>;

    Value value;

    static QuickFileChoice replace(std::string id) { return {Replace{std::move(id)}}; }
    static QuickFileChoice add() { return {Add{}}; }
    template <typename Case> const Case* as() const { return std::get_if<Case>(&value); }
    bool operator==(const QuickFileChoice&) const = default;
};

} // namespace kestrova
