#pragma once

#include "app/ports/Alerts.hpp"
#include "support/app/Journal.hpp"

#include <deque>
#include <functional>
#include <vector>

namespace kestrova::fixtures {

/// Alerts answered at once with `answer`, each one kept.
class RecordingAlerts final : public Alerts {
public:
    explicit RecordingAlerts(Journal& journal) : journal_(journal) {}

    bool runWarning(const Warning& warning) override {
        journal_.note("alerts.runWarning " + warning.messageText);
        shown.push_back(warning);
        if (whileRunning) {
            whileRunning();
        }
        if (!answers.empty()) {
            const bool next = answers.front();
            answers.pop_front();
            return next;
        }
        return answer;
    }

    void runNotice(const Notice& notice) override {
        journal_.note("alerts.runNotice " + notice.messageText);
        notices.push_back(notice);
        if (whileRunning) {
            whileRunning();
        }
    }

    /// Answers given in turn; `answer` once they run out.
    std::deque<bool> answers;
    bool answer = false;
    std::vector<Warning> shown;
    std::vector<Notice> notices;
    /// Runs while each alert is up, where a test looks at what shows with it.
    std::function<void()> whileRunning;

private:
    Journal& journal_;
};

} // namespace kestrova::fixtures
