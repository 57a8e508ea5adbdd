#pragma once

// What Mail does once Send is pressed in a compose window: the window closes, or stays open
// showing a sheet, or stays behind a modal dialog of Mail's that takes focus; once it closed,
// which window Mail puts in front and how long Archive stays disabled.

#include "sim/mail/MailModel.hpp"

#include <optional>

namespace kestrova::sim {

struct MailSend {
    enum class Ending {
        closes,
        /// A sheet hangs on the window (a question about a recipient, say); the window stays.
        sheet,
        /// A modal dialog of Mail's takes focus in front of the window, which stays.
        dialog,
    };

    Ending ending = Ending::closes;
    /// Seconds from the press until Mail shows the ending; nothing: it never does and the window
    /// stays open.
    std::optional<double> after = 0.2;
    /// The window Mail puts in front once the compose window closed; nothing: the one behind it.
    std::optional<MailWindowId> frontAfterClose{};
    /// Seconds Archive stays disabled once the compose window closed; nothing: not at all.
    std::optional<double> archiveHeldFor{};

    /// Shows the ending for the compose window `window`; whether Archive is now held.
    bool end(MailModel& model, MailWindowId window) const;
    /// Mail enables Archive again.
    static void releaseArchive(MailModel& model);

    bool operator==(const MailSend&) const = default;
};

} // namespace kestrova::sim
