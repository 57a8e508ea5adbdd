#pragma once

// The beeper, the announcer and the system preferences on Linux.

#include "app/ports/Announcer.hpp"
#include "app/ports/Beeper.hpp"
#include "app/ports/SystemPreferences.hpp"

#include <functional>

namespace kestrova::ui {

class QtBeeper final : public Beeper {
public:
    void beep() override;
};

/// Says nothing: Qt 6.4 offers no way to post a spoken announcement.
class SilentAnnouncer final : public Announcer {
public:
    void announce(const std::string&, int) override {}
};

/// Reduce motion as `reduceMotion` tells it, asked each time.
class DesktopSystemPreferences final : public SystemPreferences {
public:
    explicit DesktopSystemPreferences(std::function<bool()> reduceMotion)
        : reduceMotion_(std::move(reduceMotion)) {}

    bool reduceMotion() const override { return reduceMotion_(); }

private:
    std::function<bool()> reduceMotion_;
};

} // namespace kestrova::ui
