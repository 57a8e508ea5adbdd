#pragma once

// The window server's list of on-screen windows as Mail fills it: each of Mail's windows on layer
// 0, front to back, a sheet as a window of its own just in front of the window it hangs on, and an
// open menu on the pop-up menu layer above them all. A Mail that is not running shows none.

#include "core/support/PropertyList.hpp"
#include "sim/events/FakeEventServices.hpp"
#include "sim/mail/SimulatedMail.hpp"

#include <memory>

namespace kestrova::sim {

namespace MailWindowListKey {
inline constexpr const char* number = "kCGWindowNumber";
inline constexpr const char* ownerPid = "kCGWindowOwnerPID";
inline constexpr const char* ownerName = "kCGWindowOwnerName";
inline constexpr const char* layer = "kCGWindowLayer";
inline constexpr const char* bounds = "kCGWindowBounds";
} // namespace MailWindowListKey

class MailWindowList {
public:
    /// The layer of open menus.
    static constexpr std::int64_t menuLayer = 101;

    /// Keeps the window list of `events` in step with `mail` from now on; both must outlive the
    /// list's use.
    MailWindowList(SimulatedMail& mail, FakeEventServices& events);
    MailWindowList(const MailWindowList&) = delete;
    MailWindowList& operator=(const MailWindowList&) = delete;
    ~MailWindowList();

    /// The entries `state` shows, front to back.
    static PropertyList::Array entries(const MailState& state);

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

} // namespace kestrova::sim
