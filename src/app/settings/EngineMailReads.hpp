/*
 * Lets the Settings window read from the Mail engine through its own interface, passing each call
 * on and storing no answers.
 */
#pragma once

#include "app/settings/SettingsMailReads.hpp"
#include "engine/mailengine/MailEngine.hpp"

#include <memory>

namespace kestrova {

/// The Settings window's reads, answered by the Mail engine.
class EngineMailReads final : public SettingsMailReads {
public:
    // Shares ownership, so the engine lives at least as long as this object; it must not be null,
    // since the reads use it unchecked.
    explicit EngineMailReads(std::shared_ptr<MailEngine> engine) : engine_(std::move(engine)) {}

    std::optional<SelfCheckReport> selfCheckReport() const override { return engine_->selfCheckReport(); }
    LayoutFallback keyboardLayout() const override { return engine_->keyboardLayout(); }
    std::string currentContextLabel() override { return engine_->currentContextLabel(); }
    void readMailboxes(std::function<void(const Mailboxes&)> completion) override {
        // The callback is moved on to the engine, which alone decides when it runs.
        engine_->readMailboxes(std::move(completion));
    }
    void readFilingMailboxes(std::function<void(const Mailboxes&)> completion) override {
        engine_->readFilingMailboxes(std::move(completion));
    }
    void readFlagNames(std::function<void(const FlagNames&)> completion) override {
        engine_->readFlagNames(std::move(completion));
    }

private:
    std::shared_ptr<MailEngine> engine_;
};

} // namespace kestrova
