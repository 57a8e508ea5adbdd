#pragma once

// Qt ends the process with an abort, and a note that reinstalling may help, when no platform it
// tries can start, even after the display answered the check (the server went away, a plugin
// failed to load). While a guard lives that end becomes the start's one line and exit status 1.

#include <QtGlobal>

namespace kestrova::ui {

class PlatformStartGuard {
public:
    /// Holds back what Qt says until it has started or given up: a start that gives up shows
    /// only its line, the first thing Qt said quoted in it.
    PlatformStartGuard();
    /// Passes on what Qt said while it started.
    ~PlatformStartGuard();
    PlatformStartGuard(const PlatformStartGuard&) = delete;
    PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;

private:
    QtMessageHandler previous_;
};

} // namespace kestrova::ui
