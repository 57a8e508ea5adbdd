#pragma once

#include "app/panels/ShadowedWindow.hpp"
#include "app/ports/MainSchedule.hpp"

#include <memory>

namespace kestrova::ShadowRefresh {

/// Delays after which the shadow is recomputed again, once the rounded shape has settled.
inline constexpr double laterDelays[] = {0, 0.05, 0.2};

/// Recomputes the window's shadow now and again after each of `laterDelays`, while the window
/// lives. A window without a shadow is left alone.
void refreshShadow(const std::shared_ptr<ShadowedWindow>& window, MainSchedule& schedule);

} // namespace kestrova::ShadowRefresh
