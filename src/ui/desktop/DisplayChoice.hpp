#pragma once

// Which display Qt starts on, settled before it starts: Qt ends the process with an abort when no
// platform it was asked for can start, as from a shell without a display or an autostart entry run
// before the compositor is up, and waits for ever on a display whose server never answers.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::ui {

struct CheckedDisplay;

struct DisplayChoice {
    /// How a display named answered the check.
    enum class Reply {
        /// No server took the connection.
        none,
        answers,
        /// A server took the connection and said nothing within the patience.
        silent,
    };

    /// What the environment names, and how each display named answered.
    struct Facts {
        /// The platform asked for, with where it was asked: `-platform` or `QT_QPA_PLATFORM`.
        std::optional<std::string> requested{};
        std::string requestedBy{};
        std::optional<std::string> x{};
        Reply xReply = Reply::none;
        std::optional<std::string> wayland{};
        Reply waylandReply = Reply::none;
        /// The platforms Qt has, by name; empty where they cannot be read, and then every name
        /// asked for is Qt's to try.
        std::vector<std::string> platforms{};
    };

    /// How long a display's server has to answer the check.
    static constexpr double patienceSeconds = 5;

    /// The platform to start Qt on when Qt's own choice could fall on a display that does not answer.
    std::optional<std::string> platform{};
    /// Why no platform can start, in one line naming the variables read; nothing when one can.
    std::optional<std::string> missing{};

    bool operator==(const DisplayChoice&) const = default;

    /// A platform asked for that needs no display (the offscreen one) is Qt's to start.
    static DisplayChoice decide(const Facts& facts);

    /// Reads `arguments` (the program's, without its name) and the environment, and tries the
    /// displays they name; `runtimeFolder` is the user's, where a Wayland display's socket is.
    static CheckedDisplay ofProcess(const std::vector<std::string>& arguments,
                                    const std::optional<std::string>& runtimeFolder);
};

/// A choice with the X connection its check made, which stays open until Qt has its own: an X
/// server resets as its last client leaves, and a Qt that connects during the reset fails.
struct CheckedDisplay {
    DisplayChoice choice;
    std::shared_ptr<void> keptOpen;
};

} // namespace kestrova::ui
