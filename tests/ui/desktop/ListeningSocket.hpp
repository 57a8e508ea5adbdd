#pragma once

// A display server's socket: it takes connections and, as a server that hangs, never answers
// them, unless told to answer the first.

#include <algorithm>
#include <array>
#include <filesystem>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace kestrova::uitest {

class ListeningSocket {
public:
    explicit ListeningSocket(const std::filesystem::path& path) : socket_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string name = path.string();
        std::copy_n(name.begin(), std::min(name.size(), sizeof(address.sun_path) - 1), address.sun_path);
        listening_ = socket_ >= 0 &&
                     ::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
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

private:
    int socket_;
    bool listening_ = false;
    std::thread answering_;
};

} // namespace kestrova::uitest
