/*
 * Copies the core keyboard's keymap and group from an X server into `XkbKeyboardLayouts` and keeps
 * them current. `follow` works in a fixed order: connect, set up XKB, select the notices, read the
 * keymap, start the thread. Selecting before reading means a change made in between still brings a
 * notice. `readKeymap` runs once on the caller's thread before the follower thread exists and from
 * then on only in `run`, so `group_` needs no lock. `run` ends when the destructor writes to
 * `wake` or when the connection fails, and the destructor joins it before the connection is
 * closed.
 */
#include "platform/keyboard/XServerKeymap.hpp"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>
// xcb's XKB header names a field `explicit`, a keyword of C++.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wkeyword-macro"
#endif
#define explicit xkbExplicit
#include <xcb/xkb.h>
#undef explicit
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

namespace kestrova::platform {
namespace {

constexpr const char* origin = "from the X server";

/// The server's notices this follows: a new keymap, and a change of the current group.
constexpr std::uint16_t followedEvents =
    XCB_XKB_EVENT_TYPE_NEW_KEYBOARD_NOTIFY | XCB_XKB_EVENT_TYPE_MAP_NOTIFY | XCB_XKB_EVENT_TYPE_STATE_NOTIFY;
// A map notice comes when one of these parts changes; the selection below passes them both as the
// parts affected and as the parts wanted.
constexpr std::uint16_t keymapParts = XCB_XKB_MAP_PART_KEY_TYPES | XCB_XKB_MAP_PART_KEY_SYMS |
                                      XCB_XKB_MAP_PART_MODIFIER_MAP | XCB_XKB_MAP_PART_EXPLICIT_COMPONENTS |
                                      XCB_XKB_MAP_PART_KEY_ACTIONS | XCB_XKB_MAP_PART_VIRTUAL_MODS |
                                      XCB_XKB_MAP_PART_VIRTUAL_MOD_MAP;
// State notices are limited to the group's parts. Without this, each press of a modifier key would
// wake the thread.
constexpr std::uint16_t groupDetails = XCB_XKB_STATE_PART_GROUP_STATE | XCB_XKB_STATE_PART_GROUP_BASE |
                                       XCB_XKB_STATE_PART_GROUP_LATCH | XCB_XKB_STATE_PART_GROUP_LOCK;

/// The head every XKB notice shares: its kind sits where core events keep their detail.
struct XkbNotice {
    // Events are cast to this struct, so the order and sizes of the fields must match the wire:
    // `deviceID` sits at byte 8, after 1 + 1 + 2 + 4.
    std::uint8_t responseType;
    std::uint8_t xkbType;
    std::uint16_t sequence;
    xcb_timestamp_t time;
    std::uint8_t deviceID;
};

/// What the server says its keymap was made from (`_XKB_RULES_NAMES`: rules, model, layout,
/// variant and options, each ended by a zero byte); empty entries where it says nothing.
struct RulesNames {
    std::string model;
    // Either text may be a list with an entry for each group, such as "us,ru".
    XkbKeyboardLayouts::LayoutName layout;
};

// Asks for the property's atom without creating it, then reads the property from the first
// screen's root window. Each reply is waited for and is freed with `free`, as xcb requires.
RulesNames rulesNames(xcb_connection_t* connection) {
    static constexpr std::string_view atomName = "_XKB_RULES_NAMES";
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, atomName.size(), atomName.data()),
                              nullptr),
        std::free);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!atom || atom->atom == XCB_ATOM_NONE || screen == nullptr) {
        return {};
    }
    // Counted in four-byte units, so at most 4096 bytes are read and a longer value is cut there.
    constexpr std::uint32_t longestWords = 1024;
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> property(
        xcb_get_property_reply(
            connection,
            xcb_get_property(connection, 0, screen->root, atom->atom, XCB_ATOM_STRING, 0, longestWords),
            nullptr),
        std::free);
    if (!property) {
        return {};
    }
    const auto* bytes = static_cast<const char*>(xcb_get_property_value(property.get()));
    const std::string value(bytes, static_cast<std::size_t>(xcb_get_property_value_length(property.get())));
    std::vector<std::string> entries;
    // Takes the first four entries and leaves the options. Empty ones are kept so that positions
    // hold: "evdev", "pc105", "de", "" gives layout "de" with an empty variant.
    for (std::size_t start = 0; start < value.size() && entries.size() < 4;) {
        // A last entry without its zero byte runs to the end of the value; `start` then lies past
        // the end and the loop stops.
        const std::size_t end = std::min(value.find('\0', start), value.size());
        entries.push_back(value.substr(start, end - start));
        start = end + 1;
    }
    // Pads a short or empty value, so the indexes below exist.
    entries.resize(4);
    return {entries[1], {entries[2], entries[3]}};
}

} // namespace

struct XServerKeymap::Connection {
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() {
        if (wake >= 0) {
            close(wake);
        }
        // xcb gives a connection object even when connecting failed, and that one must be
        // disconnected too.
        if (connection != nullptr) {
            xcb_disconnect(connection);
        }
    }

    xcb_connection_t* connection = nullptr;
    std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context{nullptr, xkb_context_unref};
    std::int32_t device = -1;
    // The event code the server gave XKB. All XKB events share it and differ in `xkbType`.
    std::uint8_t firstEvent = 0;
    /// Written to stop the thread.
    int wake = -1;
};

std::variant<std::unique_ptr<XServerKeymap>, std::string> XServerKeymap::follow(XkbKeyboardLayouts& layouts,
                                                                                const std::string& display) {
    auto connection = std::make_unique<Connection>();
    connection->connection = xcb_connect(display.empty() ? nullptr : display.c_str(), nullptr);
    if (xcb_connection_has_error(connection->connection) != 0) {
        return std::string("no X server answers");
    }
    std::uint8_t firstEvent = 0;
    if (xkb_x11_setup_xkb_extension(connection->connection, XKB_X11_MIN_MAJOR_XKB_VERSION,
                                    XKB_X11_MIN_MINOR_XKB_VERSION, XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS,
                                    nullptr, nullptr, &firstEvent, nullptr) == 0) {
        return std::string("the X server has no XKB extension");
    }
    connection->firstEvent = firstEvent;
    connection->device = xkb_x11_get_core_keyboard_device_id(connection->connection);
    // Keeps the environment's default rules names from having a say in this context.
    connection->context.reset(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    connection->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (connection->device < 0 || !connection->context || connection->wake < 0) {
        return std::string("the X server names no core keyboard");
    }
    xkb_context_set_log_level(connection->context.get(), XKB_LOG_LEVEL_CRITICAL);
    xcb_xkb_select_events_details_t details{};
    // The `affect` masks say which bits the request changes and the `details` masks what they
    // become; the same value in both turns those bits on.
    details.affectNewKeyboard = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.newKeyboardDetails = XCB_XKB_NKN_DETAIL_KEYCODES;
    details.affectState = groupDetails;
    details.stateDetails = groupDetails;
    const auto device = static_cast<xcb_xkb_device_spec_t>(connection->device);
    // The checked request waits for the server's verdict; a null error means it was accepted.
    const std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> refused(
        xcb_request_check(connection->connection,
                          xcb_xkb_select_events_aux_checked(connection->connection, device, followedEvents, 0,
                                                            0, keymapParts, keymapParts, &details)),
        std::free);
    if (refused) {
        return std::string("the X server does not tell keymap changes");
    }
    std::unique_ptr<XServerKeymap> keymap(new XServerKeymap(layouts, std::move(connection)));
    // Read before the thread starts, so `layouts` already holds the server's keymap when `follow`
    // returns. On failure the thread is not joinable and the destructor has nothing to stop.
    if (!keymap->readKeymap()) {
        return std::string("the X server's keymap cannot be read");
    }
    // The thread holds a plain pointer. It stays good because the object lives on the heap, where
    // moving the `unique_ptr` does not move it, and the destructor joins.
    keymap->thread_ = std::thread([follower = keymap.get()] { follower->run(); });
    return keymap;
}

XServerKeymap::XServerKeymap(XkbKeyboardLayouts& layouts, std::unique_ptr<Connection> connection)
    : layouts_(layouts), connection_(std::move(connection)) {}

XServerKeymap::~XServerKeymap() {
    if (thread_.joinable()) {
        // An eventfd takes writes of eight bytes.
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = write(connection_->wake, &one, sizeof one);
        thread_.join();
    }
}

// Builds a temporary keymap and state from the device and passes on the keymap, its effective
// group and the rules names. The layouts copy what they need, so both objects can be freed on
// return.
bool XServerKeymap::readKeymap() {
    Connection& c = *connection_;
    const std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap(
        xkb_x11_keymap_new_from_device(c.context.get(), c.connection, c.device, XKB_KEYMAP_COMPILE_NO_FLAGS),
        xkb_keymap_unref);
    if (!keymap) {
        return false;
    }
    const std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> state(
        xkb_x11_state_new_from_device(keymap.get(), c.connection, c.device), xkb_state_unref);
    // Without a state the keymap is still usable and starts in its first group.
    group_ = state ? xkb_state_serialize_layout(state.get(), XKB_STATE_LAYOUT_EFFECTIVE) : 0;
    const RulesNames names = rulesNames(c.connection);
    layouts_.follow(*keymap, names.layout, group_, XkbKeyboardLayouts::keyboardTypeOf(names.model), origin);
    return true;
}

void XServerKeymap::run() {
    Connection& c = *connection_;
    std::array<pollfd, 2> watched{{{xcb_get_file_descriptor(c.connection), POLLIN, 0}, {c.wake, POLLIN, 0}}};
    while (xcb_connection_has_error(c.connection) == 0) {
        if (poll(watched.data(), watched.size(), -1) < 0 && errno != EINTR) {
            layouts_.stopFollowing("the X server's notices cannot be read");
            return;
        }
        // Looked at before the notices: stopping on request returns at once and leaves the
        // layout's origin as it was.
        if ((watched[1].revents & POLLIN) != 0) {
            return;
        }
        bool newKeymap = false;
        std::optional<std::size_t> group;
        while (xcb_generic_event_t* event = xcb_poll_for_event(c.connection)) {
            const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, std::free);
            // The top bit marks an event sent by another client and is masked off. Error replies
            // have type 0 and are skipped here as well.
            if ((event->response_type & 0x7f) != c.firstEvent) {
                continue;
            }
            const auto* notice = reinterpret_cast<const XkbNotice*>(event);
            if (notice->deviceID != c.device) {
                continue;
            }
            switch (notice->xkbType) {
            case XCB_XKB_NEW_KEYBOARD_NOTIFY:
            case XCB_XKB_MAP_NOTIFY:
                newKeymap = true;
                break;
            case XCB_XKB_STATE_NOTIFY:
                // The last group of a burst wins: 1 and then 0, with `group_` at 0, switches
                // nothing.
                group = reinterpret_cast<const xcb_xkb_state_notify_event_t*>(event)->group;
                break;
            default:
                break;
            }
        }
        // A burst of notices for one change is read once.
        if (newKeymap) {
            // The reading fetches the group as well, so one collected in the same burst is
            // dropped. If it failed because the connection broke, US is not put in place; the
            // outer loop ends and the loss is told instead.
            if (!readKeymap() && xcb_connection_has_error(c.connection) == 0) {
                layouts_.followUncompiled("the X server's keymap");
            }
        } else if (group && *group != group_) {
            group_ = *group;
            layouts_.selectGroup(group_);
        }
    }
    // Reached only when the connection has failed.
    layouts_.stopFollowing("the connection to the X server was lost");
}

} // namespace kestrova::platform
