#pragma once

#include "core/support/RawValues.hpp"

#include <array>

namespace kestrova {

/// A permission of this program as the diagnostics report prints it.
enum class PermissionState { granted, denied, notDetermined, unknown };

template <> struct RawValues<PermissionState> {
    static constexpr std::array table{
        RawValue{PermissionState::granted, "granted"},
        RawValue{PermissionState::denied, "denied"},
        RawValue{PermissionState::notDetermined, "not asked yet"},
        RawValue{PermissionState::unknown, "unknown"},
    };
};

} // namespace kestrova
