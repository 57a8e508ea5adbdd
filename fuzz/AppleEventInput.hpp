/*
 * Builds one descriptor tree by recursion: descriptor() calls itself for list items and draws each
 * node's bytes as it reaches it, so the order of the reads fixes what an input means. Type and
 * value are picked apart, so a node may hold a value its type does not suggest. Depth and item
 * counts are bounded, which keeps the trees small.
 */
#pragma once

// Apple event descriptor trees read from fuzz input, one byte choosing each node's type and value,
// for the targets that decode what a script answers.

#include "FuzzBytes.hpp"
#include "platform/automation/AppleEventDescriptor.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kestrova::fuzz {

class AppleEventInput : FuzzBytes {
public:
    using FuzzBytes::FuzzBytes;

    platform::AppleEventDescriptor descriptor(int depth = 0) {
        static const std::array<std::string, 6> types{"list", "utxt", "TEXT", "utf8", "ldt ", "long"};
        const std::uint8_t choice = next();
        platform::AppleEventDescriptor made{types[choice % types.size()]};
        // The remainder by six picked the type and the quotient picks the value: 17 gives a long
        // with an integer, 11 a long with text.
        switch ((choice / types.size()) % 4) {
        case 0:
            break;
        case 1:
            made.value = text();
            break;
        case 2:
            if (made.type == "long") {
                made.value = static_cast<std::int32_t>(next()) - 128;
            } else {
                made.value = platform::AppleEventDate{static_cast<double>(next()) * 86400.0};
            }
            break;
        default:
            // Nodes at depth 4 get no items, which ends the recursion.
            if (depth < 4) {
                platform::AppleEventDescriptor::List items;
                for (std::uint8_t count = next() % 8; count > 0 && !atEnd(); --count) {
                    items.push_back(descriptor(depth + 1));
                }
                made.value = std::move(items);
            }
        }
        return made;
    }
};

} // namespace kestrova::fuzz
