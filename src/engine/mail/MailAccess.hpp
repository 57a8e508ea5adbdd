#pragma once

#include "core/mail/MailStrings.hpp"
#include "engine/mail/MailAdapterState.hpp"
#include "platform/ax/Accessibility.hpp"
#include "platform/clock/Clock.hpp"

#include <cstdint>
#include <optional>

namespace kestrova {

/// What the readers that drive Mail work through: the Accessibility and clock ports, and the
/// cache of Mail's strings with the way it loads and calibrates them. Everything referred to must
/// outlive the readers.
struct MailAccess {
    platform::Accessibility& ax;
    platform::Clock& clock;
    /// The application's one cache of Mail's strings.
    MailAdapterState& adapter;
    MailAdapterState::Loading loading;

    /// Mail's strings for `pid`, loading and calibrating them when they are not cached for it.
    std::optional<MailStrings> strings(std::int32_t pid) const { return adapter.strings(pid, loading); }
    /// The wall clock.
    AbsoluteTime now() const { return clock.now(); }
};

} // namespace kestrova
