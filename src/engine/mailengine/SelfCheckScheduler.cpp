/*
 * Checks whether Mail's menus can be used as expected, trying again while Mail may still be
 * starting. `schedule` records and checks the menus on the self-check queue; `finish` takes the
 * result on the main thread, stores what was learnt, and then accepts it, schedules the next
 * attempt or gives up. The generation ties the attempts of one self-check together, so that a
 * newer one silences those before it.
 */
#include "engine/mailengine/SelfCheckScheduler.hpp"

#include "engine/mail/MailAdapterState.hpp"
#include "engine/mail/MailMenuRecorder.hpp"
#include "platform/ax/Accessibility.hpp"
#include "platform/clock/Clock.hpp"
#include "platform/dispatch/MainQueue.hpp"
#include "platform/dispatch/SerialQueue.hpp"
#include "platform/workspace/Workspace.hpp"

#include <filesystem>
#include <utility>

namespace kestrova {

namespace {

constexpr int lastAttempt = 3;
// Counted from the moment an attempt is judged, not from when it began.
constexpr Duration retryDelay = Duration::seconds(3);
/// Re-checks after a refused Command are at least this far apart, in seconds.
constexpr double recheckSpacing = 30;

} // namespace

/// What one attempt found, handed from the self-check queue to the main thread.
struct SelfCheckScheduler::Attempt {
    std::optional<MailMenuRecorder::Recording> recording;
    // Set only when there is a recording, since the check runs on the recorded tree.
    std::optional<SelfCheckReport> report;
    std::uint64_t epoch = 0;
};

namespace {

/// Whether an attempt's report is final, or worth another look at a Mail that may still be
/// starting up.
enum class Verdict { accept, retry, giveUp };

// Without a report, attempts 1 and 2 are retried and attempt 3 gives up. A report with missing
// identifiers or an unknown language is retried likewise, but on attempt 3 it is accepted as it
// is.
template <typename Attempt> Verdict verdict(const Attempt& result, int attempt) {
    const bool lastChance = attempt >= lastAttempt;
    if (!result.report) {
        return lastChance ? Verdict::giveUp : Verdict::retry;
    }
    const bool languageKnown = result.recording && result.recording->calibration.strings().has_value();
    if (!result.report->missingIdentifiers.empty() || !languageKnown) {
        return lastChance ? Verdict::accept : Verdict::retry;
    }
    return Verdict::accept;
}

} // namespace

SelfCheckScheduler::SelfCheckScheduler(Context context) : context_(std::move(context)) {}

void SelfCheckScheduler::schedule(const platform::RunningApplication& mail, Duration delay, int attempt) {
    // Retries keep the number of their first attempt; raising it for them would make no difference
    // between a retry and a new self-check.
    if (attempt == 1) {
        ++generation_;
    }
    const std::int64_t generation = generation_;
    const std::optional<std::filesystem::path> bundle =
        mail.bundleLocation.empty() ? std::nullopt
                                    : std::optional<std::filesystem::path>(mail.bundleLocation);
    context_.queue->asyncAfter(delay, [this, owner = context_.owner, main = context_.mainQueue,
                                       &ax = context_.ax, &clock = context_.clock, &files = context_.files,
                                       &system = context_.system, &mailState = context_.mailState, mail,
                                       bundle, generation, attempt] {
        // Without Accessibility permission the self-check ends here, with no report and no retry;
        // it takes a new `schedule` to try again.
        if (!ax.isProcessTrusted(false)) {
            return;
        }
        Attempt result;
        // Read before the recording starts, so that the number handed to `adopt` stands for the
        // state the recording began from.
        result.epoch = mailState.epoch();
        result.recording = MailMenuRecorder::record(ax, clock, files, system, mail.pid, bundle);
        if (result.recording) {
            result.report = SelfCheck::run(result.recording->tree, result.recording->calibration.strings());
        }
        main->async([this, owner, mail, generation, attempt, result = std::move(result)] {
            if (const std::shared_ptr<const void> alive = owner.lock()) {
                finish(mail, generation, attempt, result);
            }
        });
    });
}

void SelfCheckScheduler::finish(const platform::RunningApplication& mail, std::int64_t generation,
                                int attempt, const Attempt& result) {
    const std::optional<platform::RunningApplication> running =
        context_.workspace.runningApplication(mail.pid);
    // Nothing is adopted from a stale attempt or from a Mail that has quit.
    if (generation != generation_ || !running || running->isTerminated) {
        return;
    }
    if (result.recording) {
        // Stored before the verdict, so that even an attempt to be retried teaches the actions Mail's texts.
        context_.mailState.adopt(*result.recording, mail.pid, result.epoch);
    }
    switch (verdict(result, attempt)) {
    case Verdict::retry:
        schedule(mail, retryDelay, attempt + 1);
        return;
    // The report of an earlier self-check, if there is one, stays in force.
    case Verdict::giveUp:
        return;
    case Verdict::accept:
        // `verdict` accepts only a result that has a report, so the value read on the next line is
        // there.
        report_ = result.report;
        context_.accepted(*report_);
        return;
    }
}

// A refusal does not move the mark: after a yes at second 100, a request at 129 is refused and one
// at 130 is granted.
bool SelfCheckScheduler::mayRecheck() {
    const double now = context_.clock.wallDate();
    if (lastRecheck_ && now - *lastRecheck_ < recheckSpacing) {
        return false;
    }
    lastRecheck_ = now;
    return true;
}

} // namespace kestrova
