#pragma once

// The alert port: a warning asked, or a notice told, modally on the main thread.

#include <string>
#include <string_view>

namespace kestrova {

class Alerts {
public:
    static constexpr std::string_view cancelTitle = "Cancel";

    struct Warning {
        std::string messageText;
        std::string informativeText;
        /// The first button's title; the second button, answered by Escape too, is "Cancel"
        /// unless named.
        std::string confirmTitle;
        std::string secondTitle = std::string(cancelTitle);

        bool operator==(const Warning&) const = default;
    };

    /// Something the user should know, with one button to take note of it.
    struct Notice {
        std::string messageText;
        std::string informativeText;

        bool operator==(const Notice&) const = default;
    };

    virtual ~Alerts() = default;

    /// Runs the alert until the user answers it; true exactly when the first button ended it.
    virtual bool runWarning(const Warning& warning) = 0;
    /// Runs the notice until the user dismisses it.
    virtual void runNotice(const Notice& notice) = 0;
};

} // namespace kestrova
