#pragma once

// Qt ends the process with an abort, and a note that reinstalling may help, when no platform it
// tries can start, even after the display answered the check (the server went away, a plugin
// failed to load); it waits for ever on a server that took the check's connection but not its own,
// or that answers with something no display says; and a platform without a screen starts, only
// for the first window to abort. While a guard lives each of these ends the start with its one
// line and exit status 1, which lets the lock of the running copy go with the process.

#include "core/support/Duration.hpp"

#include <QtGlobal>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace kestrova::ui {

class PlatformStartGuard {
public:
    /// Holds back what Qt says until it has started or given up: a start that gives up shows
    /// only its line, the first thing Qt said quoted in it. A start still going after `limit`
    /// has given up.
    explicit PlatformStartGuard(Duration limit);
    /// Passes on what Qt said while it started.
    ~PlatformStartGuard();
    PlatformStartGuard(const PlatformStartGuard&) = delete;
    PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;

    /// Runs `start`, which makes Qt's application, under a guard with `limit`, and ends the start
    /// when Qt came up without a screen to show a window on.
    static void startQt(Duration limit, const std::function<void()>& start);

    /// Ends the start as one that gave up, saying `why` when Qt said nothing.
    [[noreturn]] static void giveUp(const std::string& why);

private:
    QtMessageHandler previous_;
    std::mutex mutex_;
    std::condition_variable started_;
    bool done_ = false;
    std::thread watch_;
};

} // namespace kestrova::ui
