#pragma once

#include "core/support/RawValues.hpp"

#include <array>

namespace kestrova {

/// Why Send & Archive sent a message but did not archive the one it answers. Logged by case name.
enum class NotArchivedReason {
    noOriginal,
    viewerNotFocused,
    archiveNotEnabled,
    messageListNotFound,
    selectionMoved,
    archivePressFailed,
    cancelled,
};

template <> struct RawValues<NotArchivedReason> {
    static constexpr std::array table{
        RawValue{NotArchivedReason::noOriginal, "noOriginal"},
        RawValue{NotArchivedReason::viewerNotFocused, "viewerNotFocused"},
        RawValue{NotArchivedReason::archiveNotEnabled, "archiveNotEnabled"},
        RawValue{NotArchivedReason::messageListNotFound, "messageListNotFound"},
        RawValue{NotArchivedReason::selectionMoved, "selectionMoved"},
        RawValue{NotArchivedReason::archivePressFailed, "archivePressFailed"},
        RawValue{NotArchivedReason::cancelled, "cancelled"},
    };
};

} // namespace kestrova
