#pragma once

namespace kestrova {

/// The user's system-wide display preferences that the windows follow.
class SystemPreferences {
public:
    virtual ~SystemPreferences() = default;

    /// Whether the user asked for less motion: panels then appear and go without animation.
    virtual bool reduceMotion() const = 0;
};

} // namespace kestrova
