#pragma once

// The application's side of the Mail engine as a test sees it: every report written down in order.

#include "engine/mailengine/MailEngineDelegate.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrova::fixtures {

/// Writes down every report of the engine, in order, as short texts where that is enough.
class RecordingDelegate final : public MailEngineDelegate {
public:
    void engineDidCarryOut(MailEngine&, const CommandOutcome& outcome) override {
        outcomes.push_back(outcome);
    }
    void engineDidDeactivate(MailEngine&) override { events.push_back("deactivated"); }
    bool engineIsHelpVisible(MailEngine&) override { return helpVisible; }
    void engineHelpTookKey(MailEngine&, std::uint16_t keyCode, bool reachesMail) override {
        events.push_back("help took key " + std::to_string(keyCode) + (reachesMail ? ", on to Mail" : ""));
    }
    void engineDidFinishSelfCheck(MailEngine&, const SelfCheckReport& report) override {
        events.push_back("self-check");
        selfChecks.push_back(report);
    }
    void enginePrefixDidChange(MailEngine&, const std::optional<PrefixReport>& report) override {
        prefixes.push_back(report);
    }
    void engineSelectModeRingDidChange(MailEngine&, const std::optional<platform::AXRect>& frame) override {
        events.push_back("ring");
        rings.push_back(frame);
    }
    void engineCopyMessageLink(MailEngine& engine,
                               std::function<void(std::optional<MessageLinkCopy>)> completion) override {
        if (copyLink) {
            copyLink(std::move(completion));
        } else {
            MailEngineDelegate::engineCopyMessageLink(engine, std::move(completion));
        }
    }
    void engineConfirm(MailEngine& engine, const UnsubscribeBlock::Confirmation& confirmation,
                       std::function<void(bool)> completion) override {
        events.push_back("confirm " + confirmation.title);
        if (confirm) {
            confirm(std::move(completion));
        } else {
            MailEngineDelegate::engineConfirm(engine, confirmation, std::move(completion));
        }
    }

    bool helpVisible = false;
    std::vector<CommandOutcome> outcomes;
    std::vector<std::optional<PrefixReport>> prefixes;
    std::vector<std::string> events;
    std::vector<SelfCheckReport> selfChecks;
    std::vector<std::optional<platform::AXRect>> rings;
    /// How the application copies links and answers the Unsubscribe & Block question; the
    /// delegate's defaults when unset.
    std::function<void(std::function<void(std::optional<MessageLinkCopy>)>)> copyLink;
    std::function<void(std::function<void(bool)>)> confirm;
};

} // namespace kestrova::fixtures
