#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>

namespace kestrova::ui {

/// Ends the program as its Quit does when it is asked to end politely (SIGTERM, SIGINT, SIGHUP),
/// so that pending writes are done and the registration and sockets removed. The signal handler
/// only writes to a socket that the event loop reads; `quit` runs there. One at a time per process;
/// the system's handling comes back when it goes.
class QuitSignals {
public:
    explicit QuitSignals(std::function<void()> quit);
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

private:
    int sockets_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void()> quit_;
};

} // namespace kestrova::ui
