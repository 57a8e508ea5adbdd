// What Unsubscribe & Block's script answers comes from Mail and from strangers' mail: any tree of
// descriptors decodes to a selection or to nothing, and every text it yields was in the tree.

#include "AppleEventInput.hpp"
#include "FuzzCheck.hpp"
#include "engine/workflows/UnsubscribeBlockScript.hpp"

#include <algorithm>
#include <cstdint>
#include <string>

namespace {

using kestrova::UnsubscribeBlockScript;
using kestrova::platform::AppleEventDescriptor;

/// Whether `text` is the string of some text descriptor in the tree.
bool holds(const AppleEventDescriptor& tree, const std::string& text) {
    if (const std::string* own = tree.string()) {
        return *own == text;
    }
    const auto* items = tree.items();
    return items &&
           std::ranges::any_of(*items, [&](const AppleEventDescriptor& item) { return holds(item, text); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    kestrova::fuzz::AppleEventInput input(bytes, size);
    const AppleEventDescriptor answer = input.descriptor();
    for (const std::string& text : UnsubscribeBlockScript::texts(answer)) {
        kestrova::fuzz::require(holds(answer, text), "a text was made up");
    }
    if (const auto selection = UnsubscribeBlockScript::selection(answer)) {
        const auto& senders = *answer.items()->front().items();
        int last = 0;
        for (const auto& message : selection->messages) {
            kestrova::fuzz::require(message.index > last && message.index <= static_cast<int>(senders.size()),
                                    "a message index is out of order or out of range");
            kestrova::fuzz::require(*senders[static_cast<std::size_t>(message.index) - 1].string() ==
                                        message.sender,
                                    "a sender moved to another index");
            last = message.index;
        }
    }
    return 0;
}
