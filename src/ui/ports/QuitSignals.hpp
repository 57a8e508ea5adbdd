#pragma once

#include <QSocketNotifier>
#include <array>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>

namespace kestrova::ui {

/// Ends the program as its Quit does when it is asked to end politely (SIGTERM, SIGINT, SIGHUP),
/// so that pending writes are done and the registration and sockets removed. The signal handler
/// only writes to a socket that the event loop reads, so a signal that comes before `quitWith` or
/// before the loop runs is kept until then. A signal the process was started ignoring (as `nohup`
/// starts it) stays ignored. One at a time per process; what handled the signals before comes back
/// when it goes.
class QuitSignals {
public:
    QuitSignals();
    ~QuitSignals();
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    /// From now on a signal, and one that came before, runs `quit` on the event loop.
    void quitWith(std::function<void()> quit);

private:
    static constexpr std::array<int, 3> quitSignals_{SIGTERM, SIGINT, SIGHUP};

    int sockets_[2] = {-1, -1};
    /// What handled each signal before; nothing where the signal stays ignored.
    std::array<std::optional<struct sigaction>, quitSignals_.size()> before_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void()> quit_;
};

} // namespace kestrova::ui
