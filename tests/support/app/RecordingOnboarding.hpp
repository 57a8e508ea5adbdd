/*
 * Stands in for the onboarding controller in tests: calls that would act are noted in the journal,
 * and queries answer from public fields the test sets. No call here moves onboarding on, so
 * `finished` stays false after `advance` until the test changes it. The journal is held by
 * reference and must outlive this object.
 */
#pragma once

#include "app/onboarding/OnboardingController.hpp"
#include "core/support/RawValues.hpp"
#include "support/app/Journal.hpp"

#include <optional>
#include <string>

namespace kestrova::fixtures {

class RecordingOnboarding final : public OnboardingController {
public:
    RecordingOnboarding(Journal& journal, Setup handed) : setup(std::move(handed)), journal_(journal) {}

    void advance() override { journal_.note("onboarding.advance"); }
    void showAccessibilitySheet() override { journal_.note("onboarding.showAccessibilitySheet"); }
    bool isFinished() const override { return finished; }
    bool accessibilityDeclined() const override { return declined; }
    // Both noted and stored, so `accessibilityDeclined` reads back the value set last.
    void setAccessibilityDeclined(bool value) override {
        journal_.note(value ? "onboarding.declined" : "onboarding.notDeclined");
        declined = value;
    }
    bool isAccessibilityWindowOpen() const override { return accessibilityWindowOpen; }
    void setLatestMailSnapshot(const MailSnapshot& snapshot) override {
        journal_.note("onboarding.snapshot");
        // Replaces the snapshot before it; the journal line tells only that one came, so its
        // contents are read from `latest`.
        latest = snapshot;
    }
    bool hasCoachContent() const override { return coachContent; }
    void showCoachCard(const platform::AXRect&) override { journal_.note("onboarding.showCoachCard"); }
    void hideCoachCard() override { journal_.note("onboarding.hideCoachCard"); }
    void heard(const CommandOutcome& outcome) override {
        journal_.note("onboarding.heard " + std::string(rawValue(outcome.command)));
    }

    Setup setup;
    bool finished = false;
    bool declined = false;
    bool accessibilityWindowOpen = false;
    bool coachContent = false;
    std::optional<MailSnapshot> latest;

private:
    Journal& journal_;
};

} // namespace kestrova::fixtures
