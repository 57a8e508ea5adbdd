#pragma once

#include "app/diagnostics/DiagnosticsReportView.hpp"
#include "app/ports/SavePanel.hpp"
#include "platform/process/ComposeEmailService.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::fixtures {

/// Keeps the proposed name and answers when the test says.
class FakeSavePanel final : public SavePanel {
public:
    void begin(const std::string& name, Completion completion) override {
        proposedName = name;
        pending = std::move(completion);
    }
    void answer(std::optional<std::filesystem::path> location) {
        // The completion is taken out and `pending` cleared before the call, so a completion that
        // calls `begin` again keeps its new pending one. There is no check for an empty one: call
        // `begin` before each `answer`.
        auto completion = std::move(pending);
        pending = nullptr;
        completion(std::move(location));
    }

    std::optional<std::string> proposedName;
    Completion pending;
};

/// What one report window was told; the test presses its buttons through `actions`.
struct FakeReportWindowState {
    std::string noteBlock;
    std::string facts;
    DiagnosticsReportView::Actions actions;
    bool presented = false;
    bool closed = false;
    FakeSavePanel savePanel;
};

class FakeReportWindow final : public DiagnosticsReportView {
public:
    // Sharing the state lets a test that keeps its own pointer read it after the window is
    // destroyed.
    explicit FakeReportWindow(std::shared_ptr<FakeReportWindowState> state) : state_(std::move(state)) {}

    void present(const std::string& noteBlock, const std::string& facts, Actions actions) override {
        state_->noteBlock = noteBlock;
        state_->facts = facts;
        state_->actions = std::move(actions);
        state_->presented = true;
    }
    void showNoteBlock(const std::string& noteBlock) override { state_->noteBlock = noteBlock; }
    void close() override { state_->closed = true; }
    SavePanel& savePanel() override { return state_->savePanel; }

private:
    std::shared_ptr<FakeReportWindowState> state_;
};

/// Answers every e-mail with `handsOver` at once and keeps it.
class FakeComposeEmail final : public platform::ComposeEmailService {
public:
    void compose(const Email& email, Completion completion) override {
        // Stored before completing, so a completion that looks at `composed` already finds this
        // e-mail.
        composed.push_back(email);
        completion(handsOver);
    }

    bool handsOver = true;
    std::vector<Email> composed;
};

} // namespace kestrova::fixtures
