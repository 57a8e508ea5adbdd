/*
 * Offers the VoiceOver tip once and speaks pending prefix keys while VoiceOver runs. After
 * subscribing to the workspace, start calls changed directly; later notices reach it through the
 * main queue. The state is read anew in changed, so nothing depends on what a notice carried, and
 * it either dismisses the tip or checks the stored flag before showing it.
 */
#include "app/feedback/VoiceOverAssistant.hpp"

#include "core/feedback/VoiceOverTexts.hpp"

namespace kestrova {

std::shared_ptr<VoiceOverAssistant> VoiceOverAssistant::make(Ports ports,
                                                             std::shared_ptr<VoiceOverTipPanel> tip) {
    return std::make_shared<VoiceOverAssistant>(Passkey{}, std::move(ports), std::move(tip));
}

VoiceOverAssistant::VoiceOverAssistant(Passkey, Ports ports, std::shared_ptr<VoiceOverTipPanel> tip)
    : ports_(std::move(ports)), tip_(std::move(tip)) {}

void VoiceOverAssistant::start() {
    // The notice may come on any thread; the state is read again on the main one.
    observation_ =
        ports_.workspace->observeVoiceOver([weak = weak_from_this(), mainQueue = ports_.mainQueue] {
            mainQueue->async([weak] {
                if (const auto self = weak.lock()) {
                    self->changed();
                }
            });
        });
    // Covers VoiceOver already running at the start, for which no change notice need come.
    changed();
}

void VoiceOverAssistant::changed() {
    const bool running = ports_.workspace->isVoiceOverEnabled();
    if (!running) {
        tip_->dismiss();
        return;
    }
    const std::optional<PropertyList> shown = ports_.defaults->value(tipShownKey);
    // A missing flag, or a stored value that is not true, counts as not shown.
    if (!VoiceOverTip::shouldShow(running, shown && shown->boolean() == true)) {
        return;
    }
    // Stored first, so that a tip that cannot show is still never offered again.
    ports_.defaults->setValue(tipShownKey, true);
    tip_->show();
    ports_.announcer->announce(std::string(VoiceOverTip::text), Announcer::highPriority);
}

void VoiceOverAssistant::announcePrefix(const std::string& key) {
    if (ports_.workspace->isVoiceOverEnabled()) {
        ports_.announcer->announce(VoiceOverSpeech::prefixPending(key), Announcer::mediumPriority);
    }
}

} // namespace kestrova
