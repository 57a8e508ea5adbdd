/*
 * Recomputes a window's shadow at once and then on a schedule; the scheduled closures hold the
 * window weakly, so a pending refresh neither keeps it alive nor touches it once destroyed.
 */
#include "app/panels/ShadowRefresh.hpp"

namespace kestrova::ShadowRefresh {

void refreshShadow(const std::shared_ptr<ShadowedWindow>& window, MainSchedule& schedule) {
    if (!window->hasShadow()) {
        return;
    }
    window->invalidateShadow();
    for (double delay : laterDelays) {
        schedule.after(delay, [weak = std::weak_ptr<ShadowedWindow>(window)] {
            if (auto held = weak.lock()) {
                held->invalidateShadow();
            }
        });
    }
}

} // namespace kestrova::ShadowRefresh
