#pragma once

#include "app/ports/Application.hpp"
#include "support/app/Journal.hpp"

#include <optional>

namespace kestrova::fixtures {

/// An application object that notes how the process was asked to end and ends nothing.
class FakeApplication final : public Application {
public:
    explicit FakeApplication(Journal& journal) : journal_(journal) {}

    int run() override { return exitStatus.value_or(0); }
    void terminate() override { journal_.note("application.terminate"); }
    void exit(int status) override {
        journal_.note("application.exit " + std::to_string(status));
        exitStatus = status;
    }

    std::optional<int> exitStatus;

private:
    Journal& journal_;
};

} // namespace kestrova::fixtures
