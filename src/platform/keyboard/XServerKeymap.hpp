#pragma once

// Follows an X server's keyboard into `XkbKeyboardLayouts`: the core keyboard's keymap and current
// group as the server's XKB extension gives them, the groups named by the server's rules names
// ("de", "ru,us"), taken anew when the server has a new keymap (setxkbmap) and switched when the
// group changes. It keeps a connection of its own and reads the server's notices on a thread of its
// own. A new keymap that cannot be read gives US in its place; a connection lost ends the following,
// which the layout's origin then says.

#include "platform/keyboard/XkbKeyboardLayouts.hpp"

#include <memory>
#include <string>
#include <thread>
#include <variant>

struct xcb_connection_t;
struct xkb_context;

namespace kestrova::platform {

class XServerKeymap {
public:
    /// Reads the keymap of the server `display` names (the `DISPLAY` variable's when empty) into
    /// `layouts` and follows it until destroyed; why not, when the server or its XKB extension
    /// cannot be reached.
    static std::variant<std::unique_ptr<XServerKeymap>, std::string> follow(XkbKeyboardLayouts& layouts,
                                                                            const std::string& display = {});

    XServerKeymap(const XServerKeymap&) = delete;
    XServerKeymap& operator=(const XServerKeymap&) = delete;
    /// Stops following, waiting for the thread.
    ~XServerKeymap();

    struct Connection;

private:
    XServerKeymap(XkbKeyboardLayouts& layouts, std::unique_ptr<Connection> connection);
    void run();
    /// Reads the server's keymap anew; false when it cannot.
    bool readKeymap();

    XkbKeyboardLayouts& layouts_;
    std::unique_ptr<Connection> connection_;
    std::size_t group_ = 0;
    std::thread thread_;
};

} // namespace kestrova::platform
