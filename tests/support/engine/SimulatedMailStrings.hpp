#pragma once

// How a test's engine or reader loads Mail's strings: from the simulated Mail's catalog, or not
// at all.

#include "engine/mail/MailAdapterState.hpp"
#include "engine/mail/MailLocalization.hpp"
#include "platform/ax/Accessibility.hpp"
#include "platform/clock/Clock.hpp"
#include "sim/mail/MailStringCatalog.hpp"

#include <cstdint>

namespace kestrova::fixtures {

/// Mail's string tables from the simulated Mail's catalog, its language told through `ax` as the
/// application tells it, English preferred.
inline MailAdapterState::Loading simulatedMailStrings(platform::Accessibility& ax,
                                                      const platform::Clock& clock) {
    return {[] { return sim::MailStringCatalog::tables(); },
            [&ax, &clock](std::int32_t pid, const MailStringTables& tables) {
                return MailLocalization::calibrate(ax, clock, pid, tables, Duration::seconds(0.5), {"en"});
            }};
}

/// No string tables and a language never told: Mail's menus are known by identifier only.
inline MailAdapterState::Loading noMailStrings() {
    return {[] { return MailStringTables{}; },
            [](std::int32_t, const MailStringTables&) { return MailLanguageCalibration{}; }};
}

} // namespace kestrova::fixtures
