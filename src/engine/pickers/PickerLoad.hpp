#pragma once

#include "core/feedback/CommandFailure.hpp"
#include "engine/pickers/PickerContent.hpp"

#include <utility>
#include <variant>

namespace kestrova {

/// What loading a picker's content from Mail gave: content to offer, or the Command's failure.
struct [[nodiscard]] PickerLoad {
    struct Offer {
        PickerContent content;
        bool operator==(const Offer&) const = default;
    };
    struct Fail {
        CommandFailure failure;
        bool operator==(const Fail&) const = default;
    };
    using Value = std::variant<Offer, Fail>;

    Value value;

    static PickerLoad offer(PickerContent content) { return {Offer{std::move(content)}}; }
    static PickerLoad fail(CommandFailure failure) { return {Fail{std::move(failure)}}; }

    template <typename Case> const Case* as() const { return std::get_if<Case>(&value); }

    bool operator==(const PickerLoad&) const = default;
};

} // namespace kestrova
