#pragma once

#include "core/support/RawValues.hpp"

#include <cstdint>
#include <optional>

namespace kestrova::platform {

/// Why the key-value store reports a change, in the order of the store's own codes 0 to 3.
enum class CloudChangeReason { server, initialSync, quotaViolation, accountChange };

/// The reason for a store's code; any other code, or none, is a change from the server.
CloudChangeReason cloudChangeReason(std::optional<std::int64_t> code);

} // namespace kestrova::platform

template <> struct kestrova::RawValues<kestrova::platform::CloudChangeReason> {
    using Reason = platform::CloudChangeReason;
    static constexpr std::array table{
        RawValue{Reason::server, "server"}, RawValue{Reason::initialSync, "initialSync"},
        RawValue{Reason::quotaViolation, "quotaViolation"}, RawValue{Reason::accountChange, "accountChange"}};
};
