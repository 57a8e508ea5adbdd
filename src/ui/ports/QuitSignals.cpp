#include "ui/ports/QuitSignals.hpp"

#include <array>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace kestrova::ui {

namespace {

constexpr std::array quitSignals{SIGTERM, SIGINT, SIGHUP};

/// Where the handler writes; a handler may touch nothing else.
volatile std::sig_atomic_t signalSocket = -1;

void noteSignal(int number) {
    const int saved = errno;
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = ::write(signalSocket, &byte, 1);
    errno = saved;
}

void handleWith(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int number : quitSignals) {
        ::sigaction(number, &action, nullptr);
    }
}

} // namespace

QuitSignals::QuitSignals(std::function<void()> quit) : quit_(std::move(quit)) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, sockets_) != 0) {
        return;
    }
    signalSocket = sockets_[0];
    notifier_ = std::make_unique<QSocketNotifier>(sockets_[1], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
        char bytes[16];
        while (::read(sockets_[1], bytes, sizeof(bytes)) > 0) {
        }
        quit_();
    });
    handleWith(noteSignal);
}

QuitSignals::~QuitSignals() {
    if (!notifier_) {
        return;
    }
    handleWith(SIG_DFL);
    signalSocket = -1;
    notifier_.reset();
    ::close(sockets_[0]);
    ::close(sockets_[1]);
}

} // namespace kestrova::ui
