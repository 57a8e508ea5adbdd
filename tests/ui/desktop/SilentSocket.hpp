/*
 * Binds and listens on a Unix socket but never accepts, so a client's connect succeeds from the
 * kernel's backlog and its read then waits. The constructor throws nothing for a failed call; ask
 * isListening() before relying on the socket.
 */
#pragma once

// A display server that hangs: its socket takes connections and never answers them.

#include <algorithm>
#include <filesystem>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kestrova::uitest {

class SilentSocket {
public:
    explicit SilentSocket(const std::filesystem::path& path) : socket_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string name = path.string();
        // The zeroed address supplies the closing NUL, so one byte of sun_path stays uncopied.
        std::copy_n(name.begin(), std::min(name.size(), sizeof(address.sun_path) - 1), address.sun_path);
        listening_ = socket_ >= 0 &&
                     ::bind(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
                     ::listen(socket_, 16) == 0;
    }
    ~SilentSocket() {
        if (socket_ >= 0) {
            ::close(socket_);
        }
    }
    SilentSocket(const SilentSocket&) = delete;
    SilentSocket& operator=(const SilentSocket&) = delete;

    bool isListening() const { return listening_; }

private:
    int socket_;
    bool listening_ = false;
};

} // namespace kestrova::uitest
