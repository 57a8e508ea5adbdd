#pragma once

// Follows a Wayland compositor's keyboard into a `CompositorKeymap` over a connection of its own:
// the compositor sends every keyboard object a client makes on its seat the keymap in use, anew
// when it changes (a virtual keyboard's included). The seat's first keyboard object is taken when
// the seat gains a keyboard and let go when it loses it. The compositor's notices are read on the
// one thread that reads the keys (`dispatch` when `fileDescriptor` can be read), so that a key can
// first catch up with a keymap sent just before it.

#include "core/support/Duration.hpp"
#include "platform/keyboard/CompositorKeymap.hpp"

#include <memory>
#include <string>
#include <variant>

namespace kestrova::platform {

class WaylandKeymap {
public:
    /// Connects to the compositor `display` names (the `WAYLAND_DISPLAY` variable's when empty),
    /// takes the keymap it sends before answering and follows it until destroyed; why not, when
    /// no compositor answers or it offers no seat.
    static std::variant<std::unique_ptr<WaylandKeymap>, std::string> follow(CompositorKeymap& keymap,
                                                                            const std::string& display = {});

    WaylandKeymap(const WaylandKeymap&) = delete;
    WaylandKeymap& operator=(const WaylandKeymap&) = delete;
    ~WaylandKeymap();

    /// Readable when the compositor has sent something.
    int fileDescriptor() const;
    /// Reads what the compositor sent, without waiting; false once the connection is gone, which
    /// ends the following (told once).
    bool dispatch();
    /// Waits, for at most `limit`, until everything the compositor sent before now is read; a
    /// compositor that has not answered the last one in time is not waited for again until it has.
    /// False once the connection is gone, as `dispatch`.
    bool catchUp(Duration limit);

    struct Connection;

private:
    explicit WaylandKeymap(std::unique_ptr<Connection> connection);
    /// Passes `answered` on; the first time it is false, the keymap stops following.
    bool connected(bool answered);

    std::unique_ptr<Connection> connection_;
    bool lost_ = false;
};

} // namespace kestrova::platform
