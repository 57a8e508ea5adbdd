#pragma once

// An Apple event as the program sends it to a compiled script: its class and ID, its return and
// transaction IDs, and its parameters by four-character keyword.

#include "platform/automation/AppleEventDescriptor.hpp"

#include <cstdint>
#include <map>
#include <string>

namespace kestrova::platform {

struct AppleEvent {
    /// The return ID that asks the event machinery to make one up.
    static constexpr std::int16_t autoGenerateReturnID = -1;
    /// The transaction ID of an event that belongs to no transaction.
    static constexpr std::int32_t anyTransactionID = 0;

    std::string eventClass;
    std::string eventID;
    std::int16_t returnID = autoGenerateReturnID;
    std::int32_t transactionID = anyTransactionID;
    std::map<std::string, AppleEventDescriptor> parameters{};

    bool operator==(const AppleEvent&) const = default;
};

} // namespace kestrova::platform
