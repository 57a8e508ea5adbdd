#include "engine/actions/MailActions.hpp"

#include "engine/accessibility/AX.hpp"
#include "engine/accessibility/AXFailure.hpp"
#include "engine/mail/AXMailPort.hpp"

#include <utility>

namespace kestrova {

MailActions::MailActions(Services services, MakePort makePort)
    : services_(std::move(services)), makePort_(std::move(makePort)) {
    if (!makePort_) {
        makePort_ = [this](std::int32_t pid) -> std::shared_ptr<MailPort> {
            return std::make_shared<AXMailPort>(services_.access, pid, services_.focus, services_.ties);
        };
    }
}

std::optional<platform::AXRect> MailActions::focusedWindowAXFrame(std::int32_t pid) const {
    platform::Accessibility& ax = services_.access.ax;
    const std::optional<platform::AXElement> window = services_.focus.focusedWindow(pid, readTimeout);
    if (!window) {
        return std::nullopt;
    }
    ax.setMessagingTimeout(*window, readTimeout);
    try {
        const AXAttributes frame = AX::attributes(ax, *window, {"AXPosition", "AXSize"});
        const auto valueOf = [&frame](const std::string& name) -> std::optional<platform::AXValue> {
            const auto found = frame.values.find(name);
            return found == frame.values.end() ? std::nullopt
                                               : std::optional<platform::AXValue>(found->second);
        };
        const std::optional<platform::AXPoint> origin = AX::point(valueOf("AXPosition"));
        const std::optional<platform::AXSize> size = AX::size(valueOf("AXSize"));
        if (!origin || !size) {
            return std::nullopt;
        }
        return platform::AXRect{*origin, *size};
    } catch (const AXFailure&) {
        return std::nullopt;
    }
}

std::optional<platform::AXRect> MailActions::cocoaFrame(const platform::AXRect& frame,
                                                        const std::vector<platform::ScreenFrame>& screens) {
    if (screens.empty()) {
        return std::nullopt;
    }
    const platform::ScreenFrame& primary = screens.front();
    const double top = primary.y + primary.height;
    return platform::AXRect{{frame.origin.x, top - frame.origin.y - frame.size.height}, frame.size};
}

} // namespace kestrova
