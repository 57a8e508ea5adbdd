#pragma once

#include <string>

namespace kestrova {

/// Spoken announcements for screen-reader users.
class Announcer {
public:
    /// Priorities the application announces with.
    static constexpr int mediumPriority = 50;
    static constexpr int highPriority = 90;

    virtual ~Announcer() = default;

    virtual void announce(const std::string& text, int priority) = 0;
};

} // namespace kestrova
