/*
 * A mail watcher that watches nothing: `start` only leaves a journal line. To play a change, a
 * test sets `latest` and calls `onChange` itself, because changing the field does not trigger the
 * handler.
 */
#pragma once

#include "app/onboarding/MailWatcher.hpp"
#include "support/app/Journal.hpp"

#include <functional>

namespace kestrova::fixtures {

class RecordingMailWatcher final : public MailWatcher {
public:
    explicit RecordingMailWatcher(Journal& journal) : journal_(journal) {}

    void setOnChange(std::function<void(const MailSnapshot&)> handler) override {
        journal_.note("mailWatcher.onChange");
        onChange = std::move(handler);
    }
    void start() override { journal_.note("mailWatcher.start"); }
    MailSnapshot snapshot() const override { return latest; }

    std::function<void(const MailSnapshot&)> onChange;
    MailSnapshot latest;

private:
    Journal& journal_;
};

} // namespace kestrova::fixtures
