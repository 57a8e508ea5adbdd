/*
 * Tells whether translucent windows are seen as such by asking the X server who owns each screen's
 * compositing selection. Without a usable X connection the answer is yes.
 */
#include "ui/ports/DesktopCompositor.hpp"

#include <QGuiApplication>
#include <cstdlib>
#include <memory>
#include <string>
#include <xcb/xcb.h>

namespace kestrova::ui::DesktopCompositor {

namespace {

/// Whether some client owns `selection`.
bool owned(xcb_connection_t* connection, const std::string& selection) {
    // Replies from xcb are allocated with malloc, hence std::free as the deleter. The 0 makes the
    // server create the atom if nobody has named it yet, so a missing reply means a failed
    // request, which counts as not owned.
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(selection.size()), selection.c_str()),
            nullptr),
        &std::free);
    if (!atom) {
        return false;
    }
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr),
        &std::free);
    return owner && owner->owner != XCB_NONE;
}

} // namespace

bool drawsTranslucency() {
    const auto* x11 =
        qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // The offscreen platform answers for X too, without a connection.
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr || xcb_connection_has_error(connection) != 0) {
        return true;
    }
    const int screens = xcb_setup_roots_length(xcb_get_setup(connection));
    // Selections are named by screen number, so the first is _NET_WM_CM_S0. One composited screen
    // is enough.
    for (int screen = 0; screen < screens; ++screen) {
        if (owned(connection, "_NET_WM_CM_S" + std::to_string(screen))) {
            return true;
        }
    }
    return false;
}

} // namespace kestrova::ui::DesktopCompositor
