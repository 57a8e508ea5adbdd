#include "ui/ports/QuitSignals.hpp"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace kestrova::ui {

namespace {

/// Where the handler writes; a handler may touch nothing else.
volatile std::sig_atomic_t signalSocket = -1;

void noteSignal(int number) {
    const int saved = errno;
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = ::write(signalSocket, &byte, 1);
    errno = saved;
}

} // namespace

QuitSignals::QuitSignals() {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, sockets_) != 0) {
        return;
    }
    signalSocket = sockets_[0];
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t index = 0; index < quitSignals_.size(); ++index) {
        struct sigaction before {};
        // Whoever started the program ignoring the signal meant it to outlive that signal.
        if (::sigaction(quitSignals_[index], nullptr, &before) == 0 && before.sa_handler != SIG_IGN &&
            ::sigaction(quitSignals_[index], &action, nullptr) == 0) {
            before_[index] = before;
        }
    }
}

void QuitSignals::quitWith(std::function<void()> quit) {
    if (sockets_[1] < 0) {
        return;
    }
    quit_ = std::move(quit);
    // Made now, it reports at the loop's first turn what the socket already holds.
    notifier_ = std::make_unique<QSocketNotifier>(sockets_[1], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
        char bytes[16];
        while (::read(sockets_[1], bytes, sizeof(bytes)) > 0) {
        }
        quit_();
    });
}

QuitSignals::~QuitSignals() {
    if (sockets_[0] < 0) {
        return;
    }
    for (std::size_t index = 0; index < quitSignals_.size(); ++index) {
        if (before_[index]) {
            ::sigaction(quitSignals_[index], &*before_[index], nullptr);
        }
    }
    signalSocket = -1;
    notifier_.reset();
    ::close(sockets_[0]);
    ::close(sockets_[1]);
}

} // namespace kestrova::ui
