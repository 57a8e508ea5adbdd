#pragma once

// The application object: the event loop that every window, timer and notice of the program runs
// on, and the two ways the process ends.

namespace kestrova {

class Application {
public:
    virtual ~Application() = default;

    /// Runs the event loop until the application terminates or exits; answers the exit status.
    virtual int run() = 0;
    /// Ends the process the normal way: the delegate hears `applicationWillTerminate` first, then
    /// the event loop ends with status 0. Asked before the loop runs (during launch), it ends the
    /// loop as soon as the loop starts.
    virtual void terminate() = 0;
    /// Ends the process at once with `status`; the termination path does not run.
    virtual void exit(int status) = 0;
};

} // namespace kestrova
