/*
 * Runs WaylandKeymap against a small compositor living in the same process, to see what becomes of
 * the followed layout when the other end is absent, hangs up or falls silent. The compositor
 * offers one seat; a client binds it, asks for its keyboard and is sent the keymap text through a
 * memory file. Its display is served by a separate thread, which has to be joined before the
 * test's thread touches the clients. What was followed is read back from the XkbKeyboardLayouts
 * beneath the reader.
 */
#include "platform/keyboard/WaylandKeymap.hpp"

#include "support/platform/CompiledKeymap.hpp"
#include "support/platform/TemporaryFolder.hpp"

#include <cstring>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <wayland-server.h>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace kestrova::platform {
namespace {

/// A compositor with one seat whose keyboard sends `keymap`, served on a thread of its own at a
/// socket in a folder of the test's, until it hangs up on every client.
class HangingUpCompositor {
public:
    explicit HangingUpCompositor(std::string keymap)
        : keymap_(std::move(keymap)), socket_((folder_.path() / "wayland-0").string()) {
        const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, socket_.c_str(), sizeof(address.sun_path) - 1);
        // Once added, the listening descriptor belongs to the display, which closes it; only on
        // failure is it closed here.
        if (::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            ::listen(listening, 1) != 0 || wl_display_add_socket_fd(display_, listening) != 0) {
            ::close(listening);
            throw std::runtime_error("no socket for the compositor");
        }
        // The this pointer travels as the global's data to bindSeat, which stores it on the seat
        // for getKeyboard to read back.
        wl_global_create(display_, &wl_seat_interface, 5, this, bindSeat);
        // From here on the display is in use on the serving thread.
        serving_ = std::thread([this] { wl_display_run(display_); });
    }
    HangingUpCompositor(const HangingUpCompositor&) = delete;
    HangingUpCompositor& operator=(const HangingUpCompositor&) = delete;
    ~HangingUpCompositor() {
        hangUp();
        wl_display_destroy(display_);
    }

    const std::string& socket() const { return socket_; }

    /// Stops answering, leaving every client's connection open.
    void stopAnswering() {
        // A second call finds the thread already joined and does nothing, so a test may stop the
        // compositor and the destructor may do so again.
        if (serving_.joinable()) {
            wl_display_terminate(display_);
            serving_.join();
        }
    }
    /// Stops serving and closes every client's connection.
    void hangUp() {
        stopAnswering();
        // Only after the join above may this thread touch the clients, since the display is not
        // made for use from two threads at once.
        wl_display_destroy_clients(display_);
    }

private:
    static void destroy(wl_client*, wl_resource* resource) { wl_resource_destroy(resource); }
    static void getKeyboard(wl_client* client, wl_resource* seat, std::uint32_t id) {
        static constexpr struct wl_keyboard_interface keyboardRequests { destroy };
        auto& self = *static_cast<HangingUpCompositor*>(wl_resource_get_user_data(seat));
        wl_resource* keyboard =
            wl_resource_create(client, &wl_keyboard_interface, wl_resource_get_version(seat), id);
        wl_resource_set_implementation(keyboard, &keyboardRequests, nullptr, nullptr);
        const int text = ::memfd_create("keymap", MFD_CLOEXEC);
        // One more than the text, for the zero byte that ends it: the XKB_V1 format asks for a
        // zero-terminated string.
        const std::size_t size = self.keymap_.size() + 1;
        // Sending the event duplicates the descriptor, so the one made here can be closed straight
        // after.
        if (::write(text, self.keymap_.c_str(), size) == static_cast<ssize_t>(size)) {
            wl_keyboard_send_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, text, size);
        }
        ::close(text);
    }
    // Stands for the pointer and touch requests, which a client has no reason to make as the seat
    // announces a keyboard alone.
    static void noDevice(wl_client*, wl_resource*, std::uint32_t) {}
    static void bindSeat(wl_client* client, void* data, std::uint32_t version, std::uint32_t id) {
        // The handlers stand in the protocol's order: pointer, keyboard, touch, release. The table
        // is static because the library keeps a pointer to it for as long as the resource lives.
        static constexpr struct wl_seat_interface seatRequests { noDevice, getKeyboard, noDevice, destroy };
        wl_resource* seat = wl_resource_create(client, &wl_seat_interface, static_cast<int>(version), id);
        wl_resource_set_implementation(seat, &seatRequests, data, nullptr);
        wl_seat_send_capabilities(seat, WL_SEAT_CAPABILITY_KEYBOARD);
    }

    std::string keymap_;
    // Declared before socket_, whose path is built from this folder during construction.
    TemporaryFolder folder_;
    std::string socket_;
    wl_display* display_ = wl_display_create();
    std::thread serving_;
};

TEST(WaylandKeymap, ACompositorThatDoesNotAnswerIsAnErrorAndLeavesTheLayoutAsItWas) {
    XkbKeyboardLayouts layouts({"de", ""});
    CompositorKeymap reader(layouts);
    const auto followed = WaylandKeymap::follow(reader, "/nonexistent/wayland-0");
    ASSERT_TRUE(std::holds_alternative<std::string>(followed));
    EXPECT_EQ(std::get<std::string>(followed), "no Wayland compositor answers");
    EXPECT_EQ(layouts.currentLayout()->id, "xkb:de");
}

TEST(WaylandKeymap, ACompositorThatHangsUpEndsTheFollowingOnceAndTheLayoutStays) {
    XkbKeyboardLayouts layouts({"us", ""});
    CompositorKeymap reader(layouts);
    HangingUpCompositor compositor(fixtures::CompiledKeymap("de,us").text());
    auto followed = WaylandKeymap::follow(reader, compositor.socket());
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<WaylandKeymap>>(followed));
    WaylandKeymap& keymap = *std::get<std::unique_ptr<WaylandKeymap>>(followed);
    // The layouts began at US, so German here shows that the compositor's keymap arrived and its
    // first group is in use.
    ASSERT_EQ(layouts.currentLayout()->id, "xkb:de");

    compositor.hangUp();
    EXPECT_FALSE(keymap.dispatch());
    // Asked again, it tells nothing new.
    EXPECT_FALSE(keymap.catchUp(Duration::milliseconds(30)));
    EXPECT_FALSE(keymap.dispatch());
    // A key typed on the second group no longer switches to it.
    constexpr std::uint32_t usZKey = 52;
    // German gives y on this key and only the US group gives z, so with the keymap still followed
    // this press would move the layout to xkb:us.
    reader.keyPressed(usZKey, XKB_KEY_z, 0);
    EXPECT_EQ(layouts.currentLayout()->id, "xkb:de");
    EXPECT_EQ(layouts.currentLayout()->origin, "from the Wayland compositor, no longer followed: the "
                                               "connection to the Wayland compositor was lost");
}

TEST(WaylandKeymap, ACompositorThatStopsAnsweringHoldsAKeyNoLongerThanTheLimitAndOnlyOnce) {
    XkbKeyboardLayouts layouts({"us", ""});
    CompositorKeymap reader(layouts);
    HangingUpCompositor compositor(fixtures::CompiledKeymap("de").text());
    auto followed = WaylandKeymap::follow(reader, compositor.socket());
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<WaylandKeymap>>(followed));
    WaylandKeymap& keymap = *std::get<std::unique_ptr<WaylandKeymap>>(followed);
    // An answer while the compositor still serves, so that the silence below is its doing and not
    // a connection that never worked.
    ASSERT_TRUE(keymap.catchUp(Duration::milliseconds(30)));

    compositor.stopAnswering();
    // Each returns; the connection is not taken for lost, and the layout stays followed.
    EXPECT_TRUE(keymap.catchUp(Duration::milliseconds(30)));
    // Nothing will ever answer, so this returns only because the unanswered wait before is not
    // repeated; waiting anew without a limit would hang the test.
    EXPECT_TRUE(keymap.catchUp(Duration::infinite()));
    EXPECT_EQ(layouts.currentLayout()->origin, "from the Wayland compositor");
}

} // namespace
} // namespace kestrova::platform
