#pragma once

#include "core/commands/UnsubscribeBlock.hpp"
#include "core/links/MessageLinkCopy.hpp"
#include "core/reports/SelfCheck.hpp"
#include "engine/mailengine/CommandOutcome.hpp"
#include "engine/mailengine/PrefixReport.hpp"
#include "platform/ax/AXValue.hpp"

#include <cstdint>
#include <functional>
#include <optional>

namespace kestrova {

class MailEngine;

/// The application's side of the engine. The engine holds it weakly and calls it on the main
/// thread only.
class MailEngineDelegate {
public:
    virtual ~MailEngineDelegate() = default;

    /// A finished Command that has an outcome.
    virtual void engineDidCarryOut(MailEngine& engine, const CommandOutcome& outcome) = 0;
    /// The engine stopped, or the settings switched it off.
    virtual void engineDidDeactivate(MailEngine& engine) = 0;
    /// Asked once per key-down.
    virtual bool engineIsHelpVisible(MailEngine& engine) = 0;
    /// The help overlay takes a key-down while it shows (see `GateVerdict::DismissHelp`): a key
    /// that scrolls it scrolls it, any other closes it. `reachesMail` for a key that goes on to Mail.
    virtual void engineHelpTookKey(MailEngine& engine, std::uint16_t keyCode, bool reachesMail) = 0;
    /// Each accepted self-check report.
    virtual void engineDidFinishSelfCheck(MailEngine& engine, const SelfCheckReport& report) = 0;
    /// Copy Message Link asks the application to copy; by default nothing is copied.
    virtual void engineCopyMessageLink(MailEngine& engine,
                                       std::function<void(std::optional<MessageLinkCopy>)> completion);
    /// Whenever the reported prefix changes; nothing when the legend goes.
    virtual void enginePrefixDidChange(MailEngine& engine, const std::optional<PrefixReport>& report) = 0;
    /// Whenever the Select Mode ring's frame changes; nothing when the ring goes.
    virtual void engineSelectModeRingDidChange(MailEngine& engine,
                                               const std::optional<platform::AXRect>& frame) = 0;
    /// Asked before Unsubscribe & Block acts; by default the answer is no.
    virtual void engineConfirm(MailEngine& engine, const UnsubscribeBlock::Confirmation& confirmation,
                               std::function<void(bool)> completion);
};

} // namespace kestrova
