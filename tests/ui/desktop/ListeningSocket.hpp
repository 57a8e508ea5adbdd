#pragma once

// A display server's socket: it takes connections and, as a server that hangs, never answers
// them, unless told to answer the first, or to send each connection bytes of its choosing.

#include <algorithm>
#include <array>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kestrova::uitest {

class ListeningSocket {
public:
    /// Where the socket is found: a file, or a name in the abstract namespace, which the X
    /// client library tries first.
    enum class Namespace { files, abstract };

    explicit ListeningSocket(const std::filesystem::path& path, Namespace space = Namespace::files)
        : socket_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string name = path.string();
        const std::size_t at = space == Namespace::abstract ? 1 : 0;
        const std::size_t size = std::min(name.size(), sizeof(address.sun_path) - 1 - at);
        std::copy_n(name.begin(), size, address.sun_path + at);
        const auto length = static_cast<socklen_t>(
            space == Namespace::abstract ? offsetof(sockaddr_un, sun_path) + at + size : sizeof(address));
        listening_ = socket_ >= 0 &&
                     ::bind(socket_, reinterpret_cast<const sockaddr*>(&address), length) == 0 &&
                     ::listen(socket_, 16) == 0;
    }
    ~ListeningSocket() {
        if (socket_ >= 0) {
            ::shutdown(socket_, SHUT_RDWR);
            ::close(socket_);
        }
        if (answering_.joinable()) {
            answering_.join();
        }
        for (const int connection : held_) {
            ::close(connection);
        }
    }
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;

    bool isListening() const { return listening_; }

    /// Answers the first connection's first request with bytes of its own size.
    void answerFirst() {
        answering_ = std::thread([socket = socket_] {
            const int connection = ::accept(socket, nullptr, nullptr);
            if (connection < 0) {
                return;
            }
            std::array<char, 64> request{};
            const ssize_t size = ::recv(connection, request.data(), request.size(), 0);
            if (size > 0) {
                ::send(connection, request.data(), static_cast<std::size_t>(size), MSG_NOSIGNAL);
            }
            ::close(connection);
        });
    }

    /// Sends `bytes` to each connection, at once or as the answer to its first request when
    /// `asAnswer` says so, and to the first connection only when `onlyFirst`; every connection is
    /// held open, and says nothing more.
    void sendToEach(std::string bytes, bool asAnswer, bool onlyFirst = false) {
        answering_ = std::thread([this, bytes = std::move(bytes), asAnswer, onlyFirst] {
            for (bool first = true;; first = false) {
                const int connection = ::accept(socket_, nullptr, nullptr);
                if (connection < 0) {
                    return;
                }
                held_.push_back(connection);
                if (onlyFirst && !first) {
                    continue;
                }
                std::array<char, 256> request{};
                if (!asAnswer || ::recv(connection, request.data(), request.size(), 0) > 0) {
                    ::send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
                }
            }
        });
    }

private:
    int socket_;
    /// The connections taken, written only by the thread that takes them until it has ended.
    std::vector<int> held_;
    bool listening_ = false;
    std::thread answering_;
};

/// An X server's socket on a display number nobody uses here, where the X client library looks
/// first, so that a test needs no folder of the system's.
struct FakeXServer {
    FakeXServer() {
        for (number = 4000 + ::getpid() % 1000; number < 5000; ++number) {
            socket = std::make_unique<ListeningSocket>("/tmp/.X11-unix/X" + std::to_string(number),
                                                       ListeningSocket::Namespace::abstract);
            if (socket->isListening()) {
                return;
            }
        }
    }
    /// The display's name, as DISPLAY gives it.
    std::string display() const { return ":" + std::to_string(number); }

    int number = 0;
    std::unique_ptr<ListeningSocket> socket;
};

} // namespace kestrova::uitest
