#pragma once

#include "core/support/RawValues.hpp"

#include <array>

namespace kestrova {

/// Where keyboard focus is in Mail. Classifying focus never yields `composeWindow`: the key gate
/// gives it to the Commands it accepts through the send chords.
enum class CommandContext { messageList, readingPane, messageWindow, composeWindow };

template <> struct RawValues<CommandContext> {
    static constexpr std::array table{
        RawValue{CommandContext::messageList, "messageList"},
        RawValue{CommandContext::readingPane, "readingPane"},
        RawValue{CommandContext::messageWindow, "messageWindow"},
        RawValue{CommandContext::composeWindow, "composeWindow"},
    };
};

} // namespace kestrova
