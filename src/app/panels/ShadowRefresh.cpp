#include "app/panels/ShadowRefresh.hpp"

namespace kestrova::ShadowRefresh {

void refreshShadow(const std::shared_ptr<KeyPanelWindow>& window, MainSchedule& schedule) {
    if (!window->hasShadow()) {
        return;
    }
    window->invalidateShadow();
    for (double delay : laterDelays) {
        schedule.after(delay, [weak = std::weak_ptr<KeyPanelWindow>(window)] {
            if (auto held = weak.lock()) {
                held->invalidateShadow();
            }
        });
    }
}

} // namespace kestrova::ShadowRefresh
