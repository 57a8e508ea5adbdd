#include "app/panels/PanelHost.hpp"

namespace kestrova::PanelHosts {

PanelHost hostFor(PanelRole role, const HostFacts& facts) {
    const PanelHost fallback =
        facts.mailWindow == HostWindowKind::window ? PanelHost::mailWindow : PanelHost::none;
    // The ring marks a row of Mail's list and the cards speak of Mail, whichever window is in front.
    if (role == PanelRole::selectModeRing || role == PanelRole::card) {
        return fallback;
    }
    switch (facts.keyWindow) {
    case HostWindowKind::window:
        return PanelHost::keyWindow;
    case HostWindowKind::panel:
        return facts.keyPanelsHost == HostWindowKind::window ? PanelHost::keyPanelsHost : fallback;
    case HostWindowKind::gone:
        break;
    }
    return fallback;
}

} // namespace kestrova::PanelHosts
