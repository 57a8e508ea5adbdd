#pragma once

// Which display Qt starts on, settled before it starts: Qt ends the process with an abort when no
// platform it was asked for can start, as from a shell without a display or an autostart entry run
// before the compositor is up.

#include <optional>
#include <string>
#include <vector>

namespace kestrova::ui {

struct DisplayChoice {
    /// What the environment names, and whether each display named answered.
    struct Facts {
        /// The platform asked for, with where it was asked: `-platform` or `QT_QPA_PLATFORM`.
        std::optional<std::string> requested{};
        std::string requestedBy{};
        std::optional<std::string> x{};
        bool xAnswers = false;
        std::optional<std::string> wayland{};
        bool waylandAnswers = false;
    };

    /// The platform to start Qt on when Qt's own choice could fall on a display that does not answer.
    std::optional<std::string> platform{};
    /// Why no display can be used, in one line naming the variables read; nothing when one can.
    std::optional<std::string> missing{};

    bool operator==(const DisplayChoice&) const = default;

    /// A platform asked for that needs no display (the offscreen one), or one Qt does not know,
    /// is Qt's to start.
    static DisplayChoice decide(const Facts& facts);
    /// Reads `arguments` (the program's, without its name) and the environment, and tries the
    /// displays they name; `runtimeFolder` is the user's, where a Wayland display's socket is.
    static DisplayChoice ofProcess(const std::vector<std::string>& arguments,
                                   const std::optional<std::string>& runtimeFolder);
};

} // namespace kestrova::ui
