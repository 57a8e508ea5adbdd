#pragma once

// The alert port: a warning asked, or a notice told, modally on the main thread.

#include <string>
#include <string_view>

namespace kestrova {

class Alerts {
public:
    struct Warning {
        std::string messageText;
        std::string informativeText;
        /// The first button's title; the second button is "Cancel", answered by Escape too.
        std::string confirmTitle;

        bool operator==(const Warning&) const = default;
    };

    /// Something the user should know, with one button to take note of it.
    struct Notice {
        std::string messageText;
        std::string informativeText;

        bool operator==(const Notice&) const = default;
    };

    static constexpr std::string_view cancelTitle = "Cancel";

    virtual ~Alerts() = default;

    /// Runs the alert until the user answers it; true exactly when the first button ended it.
    virtual bool runWarning(const Warning& warning) = 0;
    /// Runs the notice until the user dismisses it.
    virtual void runNotice(const Notice& notice) = 0;
};

} // namespace kestrova
