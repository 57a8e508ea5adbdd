/*
 * Keeps a private connection to a Wayland compositor and hands two things to a `CompositorKeymap`:
 * the text of the keymap in use and the current group. `follow` connects and makes round trips
 * while the callbacks chain on: the registry binds a seat, the seat yields a keyboard, the
 * keyboard brings the keymap. All callbacks share one `Connection`, whose address is their data
 * pointer. After that the owner drives the reading through `dispatch` or `catchUp`, and callbacks
 * run inside those calls on the calling thread; there is no lock. The first failed read sets
 * `lost_`, after which the connection is not read again.
 */
#include "platform/keyboard/WaylandKeymap.hpp"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

namespace kestrova::platform {
namespace {

// The newest seat this reads: the one that lets a client release its objects.
constexpr std::uint32_t seatVersion = 5;

/// Reads what the compositor sent, waiting up to `waitMs` milliseconds for something to come;
/// false when the connection is gone.
bool readSent(wl_display* display, int waitMs = 0) {
    // Preparing a read fails while events already taken off the socket wait in the queue. They are
    // dispatched first, else the poll below could wait for something that has already come.
    while (wl_display_prepare_read(display) != 0) {
        if (wl_display_dispatch_pending(display) < 0) {
            return false;
        }
    }
    // Requests are only buffered until flushed: a sync, or a keyboard asked for by a callback just
    // run, must leave before its answer is waited for.
    wl_display_flush(display);
    pollfd readable{wl_display_get_fd(display), POLLIN, 0};
    // `revents` starts at zero, so a wait that runs out or is interrupted by a signal counts as
    // nothing sent, not as a lost connection.
    if (poll(&readable, 1, waitMs) > 0 && (readable.revents & POLLIN) != 0) {
        if (wl_display_read_events(display) < 0) {
            return false;
        }
    } else {
        // A prepared read must end in a read or a cancel, or another reader of the display would
        // be blocked.
        wl_display_cancel_read(display);
        if ((readable.revents & (POLLERR | POLLHUP)) != 0) {
            return false;
        }
    }
    // Reading only queues the events; the callbacks run here.
    return wl_display_dispatch_pending(display) >= 0;
}

} // namespace

// The objects and flags the callbacks work on. Libwayland keeps its address as listener data, so
// it must stay where it was made: it is not copied, and its owner passes around a pointer.
struct WaylandKeymap::Connection {
    explicit Connection(CompositorKeymap& keymap) : keymap(keymap) {}
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    // The objects go before the display, since they belong to its connection.
    ~Connection() {
        if (sync != nullptr) {
            wl_callback_destroy(sync);
        }
        releaseKeyboard();
        if (seat != nullptr) {
            // The release request tells the compositor to let the object go and exists from a
            // certain version on; below that, only the client's side can be destroyed.
            if (wl_seat_get_version(seat) >= WL_SEAT_RELEASE_SINCE_VERSION) {
                wl_seat_release(seat);
            } else {
                wl_seat_destroy(seat);
            }
        }
        if (registry != nullptr) {
            wl_registry_destroy(registry);
        }
        if (display != nullptr) {
            wl_display_disconnect(display);
        }
    }

    void releaseKeyboard() {
        if (keyboard == nullptr) {
            return;
        }
        if (wl_keyboard_get_version(keyboard) >= WL_KEYBOARD_RELEASE_SINCE_VERSION) {
            wl_keyboard_release(keyboard);
        } else {
            wl_keyboard_destroy(keyboard);
        }
        keyboard = nullptr;
    }

    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version) {
        auto& c = *static_cast<Connection*>(data);
        // The first seat announced is kept; later ones are passed over.
        if (c.seat == nullptr && std::strcmp(interface, wl_seat_interface.name) == 0) {
            // Binding above the offered version is a protocol error, and above `seatVersion` the
            // listeners could lack entries for newer events. An offer of 3 binds 3, an offer of 9
            // binds 5.
            c.seat = static_cast<wl_seat*>(
                wl_registry_bind(registry, name, &wl_seat_interface, std::min(version, seatVersion)));
            wl_seat_add_listener(c.seat, &seatListener, data);
        }
    }
    static void globalRemoved(void*, wl_registry*, std::uint32_t) {}

    static void capabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
        auto& c = *static_cast<Connection*>(data);
        const bool hasKeyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
        // Capabilities may be told again with a keyboard already held; that one is then kept.
        if (hasKeyboard && c.keyboard == nullptr) {
            c.keyboard = wl_seat_get_keyboard(seat);
            wl_keyboard_add_listener(c.keyboard, &keyboardListener, data);
        } else if (!hasKeyboard) {
            c.releaseKeyboard();
        }
    }
    static void seatName(void*, wl_seat*, const char*) {}

    static void keymapSent(void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd,
                           std::uint32_t size) {
        auto& c = *static_cast<Connection*>(data);
        if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
            // The compositor may share one mapping with every client: it is mapped private.
            void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (text != MAP_FAILED) {
                // The view points into the mapping, which ends two lines down, so the receiver
                // must be finished with the text when it returns.
                c.keymap.keymap(std::string_view(static_cast<const char*>(text), size));
                c.keymapTaken = true;
                munmap(text, size);
            }
        }
        // The descriptor belongs to the client, whatever the format was and whether or not the
        // mapping worked.
        close(fd);
    }
    static void enter(void*, wl_keyboard*, std::uint32_t, wl_surface*, wl_array*) {}
    static void leave(void*, wl_keyboard*, std::uint32_t, wl_surface*) {}
    static void key(void*, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {}
    static void modifiers(void* data, wl_keyboard*, std::uint32_t, std::uint32_t, std::uint32_t,
                          std::uint32_t, std::uint32_t group) {
        static_cast<Connection*>(data)->keymap.group(group);
    }
    static void repeatInfo(void*, wl_keyboard*, std::int32_t, std::int32_t) {}
    static void synced(void* data, wl_callback* callback, std::uint32_t) {
        // A null `sync` is how `catchUp` learns that the answer came, and it keeps the destructor
        // from destroying the callback twice.
        wl_callback_destroy(callback);
        static_cast<Connection*>(data)->sync = nullptr;
    }

    // Libwayland keeps pointers to these tables, so they are static; their entries follow the
    // order of the protocol's events.
    static constexpr wl_registry_listener registryListener{global, globalRemoved};
    static constexpr wl_seat_listener seatListener{capabilities, seatName};
    static constexpr wl_keyboard_listener keyboardListener{keymapSent, enter,     leave,
                                                           key,        modifiers, repeatInfo};
    static constexpr wl_callback_listener syncListener{synced};

    CompositorKeymap& keymap;
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    wl_keyboard* keyboard = nullptr;
    /// The catching up the compositor has not answered yet.
    wl_callback* sync = nullptr;
    bool keymapTaken = false;
};

std::variant<std::unique_ptr<WaylandKeymap>, std::string> WaylandKeymap::follow(CompositorKeymap& keymap,
                                                                                const std::string& display) {
    auto c = std::make_unique<Connection>(keymap);
    c->display = wl_display_connect(display.empty() ? nullptr : display.c_str());
    if (c->display == nullptr) {
        return std::string("no Wayland compositor answers");
    }
    c->registry = wl_display_get_registry(c->display);
    if (c->registry == nullptr) {
        return std::string("the connection to the Wayland compositor failed");
    }
    wl_registry_add_listener(c->registry, &Connection::registryListener, c.get());
    // The globals, then the seat's capabilities, then the keyboard's keymap, each a round trip.
    for (int trip = 0; trip < 3 && !c->keymapTaken; ++trip) {
        // Three trips without a keymap are no failure: a seat may have no keyboard yet, and its
        // keymap is then taken in a later `dispatch`.
        if (wl_display_roundtrip(c->display) < 0) {
            return std::string("the connection to the Wayland compositor failed");
        }
        // The first trip has already brought all globals present, so more trips would not find a
        // seat.
        if (c->seat == nullptr) {
            return std::string("the Wayland compositor offers no seat");
        }
    }
    return std::unique_ptr<WaylandKeymap>(new WaylandKeymap(std::move(c)));
}

WaylandKeymap::WaylandKeymap(std::unique_ptr<Connection> connection) : connection_(std::move(connection)) {}

WaylandKeymap::~WaylandKeymap() = default;

int WaylandKeymap::fileDescriptor() const {
    return wl_display_get_fd(connection_->display);
}

bool WaylandKeymap::dispatch() {
    return connected(!lost_ && readSent(connection_->display));
}

// A sync is answered after the events sent before it, so once its callback has run, those events
// have been handled too.
bool WaylandKeymap::catchUp(Duration limit) {
    Connection& c = *connection_;
    if (lost_ || c.sync != nullptr) {
        // A compositor that has not answered the last catching up is not waited for again.
        return dispatch();
    }
    c.sync = wl_display_sync(c.display);
    wl_callback_add_listener(c.sync, &Connection::syncListener, &c);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                               std::chrono::duration<double>(limit.inSeconds()));
    while (c.sync != nullptr) {
        // Rounded up so that a part of a millisecond still waits: 14.7 ms left polls for 15, and
        // 0.4 ms for 1 instead of ending at once.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Running out of time still returns true, as the connection stands. `sync` stays set, and
        // a later `dispatch` clears it when the answer comes.
        if (left.count() <= 0) {
            return true;
        }
        if (!readSent(c.display, static_cast<int>(left.count()))) {
            return connected(false);
        }
    }
    return true;
}

bool WaylandKeymap::connected(bool answered) {
    if (!answered && !lost_) {
        lost_ = true;
        connection_->keymap.stopFollowing("the connection to the Wayland compositor was lost");
    }
    return answered;
}

} // namespace kestrova::platform
