#pragma once

// Help for VoiceOver users: the first time VoiceOver is found running, a one-time tip card says to
// turn off single-key Quick Nav, spoken too; the flag that it was shown is stored before it shows,
// so it never shows again. While VoiceOver runs, a pending prefix key is spoken. Main thread only,
// except the workspace's change notice, which only hops onto the main queue.

#include "app/feedback/VoiceOverAssist.hpp"
#include "app/feedback/VoiceOverTipPanel.hpp"
#include "app/ports/Announcer.hpp"
#include "platform/defaults/UserDefaults.hpp"
#include "platform/dispatch/MainQueue.hpp"
#include "platform/workspace/Workspace.hpp"

#include <memory>
#include <optional>
#include <string>

namespace kestrova {

class VoiceOverAssistant final : public VoiceOverAssist,
                                 public std::enable_shared_from_this<VoiceOverAssistant> {
    struct Passkey {};

public:
    static constexpr const char* tipShownKey = "KestrovaVoiceOverTipShown";

    struct Ports {
        std::shared_ptr<platform::Workspace> workspace;
        std::shared_ptr<platform::UserDefaults> defaults;
        std::shared_ptr<Announcer> announcer;
        std::shared_ptr<platform::MainQueue> mainQueue;
    };

    static std::shared_ptr<VoiceOverAssistant> make(Ports ports, std::shared_ptr<VoiceOverTipPanel> tip);
    VoiceOverAssistant(Passkey, Ports ports, std::shared_ptr<VoiceOverTipPanel> tip);

    void start() override;
    void announcePrefix(const std::string& key) override;

private:
    void changed();

    Ports ports_;
    std::shared_ptr<VoiceOverTipPanel> tip_;
    std::optional<platform::Subscription> observation_;
};

} // namespace kestrova
