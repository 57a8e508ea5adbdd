#pragma once

#include "core/sync/SyncedSetting.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <variant>
#include <vector>

namespace kestrova {

/// The state of iCloud synchronisation as the rest of the system sees it.
struct SyncStatus {
    /// The first connection found settings on which this Mac and iCloud disagree.
    struct Choosing {
        std::vector<SyncedSetting> settings;
        bool operator==(const Choosing&) const = default;
    };
    /// On and connected; when values were last exchanged (seconds since 1970), if ever, and how
    /// many snippets iCloud has no room for.
    struct Synced {
        std::optional<double> lastSynced;
        std::size_t snippetsLeftHere = 0;
        /// A record from another Mac is stamped more than a day ahead of this Mac's clock, so changes
        /// from there may win over later ones made here.
        bool clockAhead = false;
        /// Another Mac runs an earlier version of Kestrova, which does not take this Mac's changes.
        bool earlierVersionElsewhere = false;
        bool operator==(const Synced&) const = default;
    };
    /// Turned off, or not connected yet.
    struct Off {
        bool operator==(const Off&) const = default;
    };
    struct SignedOut {
        bool operator==(const SignedOut&) const = default;
    };
    /// This copy cannot use the iCloud key-value store.
    struct Unavailable {
        bool operator==(const Unavailable&) const = default;
    };
    struct QuotaExceeded {
        bool operator==(const QuotaExceeded&) const = default;
    };

    std::variant<Choosing, Synced, Off, SignedOut, Unavailable, QuotaExceeded> value;

    /// The sentence under the sync switch; nothing while sync is off. Times are written in the
    /// given locale and in the calendar's time zone.
    std::optional<std::string> line(double now, const icu::Calendar& calendar,
                                    const icu::Locale& locale) const;
    /// Signed out, unavailable or out of room, for the settings or for snippets.
    bool isProblem() const;
    /// When `date` was, relative to `now`: "just now", "today at …", "yesterday at …", or month
    /// and day at the time. Never a year.
    static std::string when(double date, double now, const icu::Calendar& calendar,
                            const icu::Locale& locale);

    bool operator==(const SyncStatus&) const = default;
};

} // namespace kestrova
