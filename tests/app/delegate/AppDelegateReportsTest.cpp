/*
 * Hands the delegate reports as its engine would and checks which members it calls, in which
 * order, and what the user ends up seeing. Most reports are rows of a table run through one
 * parameterised test, which compares the journal and then the text of shown(). The later tests use
 * the same launched rig for results that those two do not tell, such as window titles, stored
 * reports and the place of a toast.
 */
#include "app/delegate/AppDelegate.hpp"
#include "support/app/AppDelegateRig.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kestrova {
namespace {

using fixtures::AppDelegateRig;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

using Lines = std::vector<std::string>;

// One frame for outcomes, prefixes and the ring, so that a test can recognise it again as the
// place where feedback was shown.
const platform::AXRect mailWindow{{100, 100}, {800, 600}};

CommandOutcome succeeded(Command command) {
    return {.command = command, .succeeded = true, .mailWindowFrame = mailWindow};
}

// Carries no window frame. The mailbox name, Receipts, is what the toast and the settings model
// are later checked for.
CommandOutcome missingMailbox() {
    return {.command = Command::quickFile,
            .succeeded = false,
            .failure =
                CommandFailure{.reason = FailureReason::menuItemMissing,
                               .toast = FailureToast::quickFileMailboxMissing({.mailbox = "Receipts"})}};
}

// Only the key varies between the reports, so a difference in what is shown comes from the key or
// from the settings.
PrefixReport prefix(std::string key) {
    return {.key = std::move(key), .timeout = Duration::seconds(1.5), .mailWindowFrame = mailWindow};
}

/// A launched delegate with its engine and its session line written, its journal emptied.
struct Reporting : AppDelegateRig {
    // The order matters: the engine is there to fetch only after launch, the session line needs
    // its delay to pass, and the journal is emptied last so that neither leaves lines in a test.
    Reporting() {
        launch();
        engine = delegate->engine().get();
        runFor(AppDelegate::sessionLineDelay);
        journal.take();
    }
    // Calls the delegate directly, so no key press or Mail command has to succeed first.
    void carryOut(const CommandOutcome& outcome) { delegate->engineDidCarryOut(*engine, outcome); }
    void prefixChanged(const std::optional<PrefixReport>& report) {
        delegate->enginePrefixDidChange(*engine, report);
    }

    // Borrowed from the delegate, and good only as long as the delegate keeps that engine.
    MailEngine* engine = nullptr;
};

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits or underscores. The journal lists the exact lines expected, and shown is
// "nothing" where neither toast nor legend is up.
struct ReportCase {
    std::string name;
    std::function<void(Reporting&)> report;
    Lines journal;
    std::string shown;
};

class AppDelegateReports : public ::testing::TestWithParam<ReportCase> {};

TEST_P(AppDelegateReports, CallTheMembersInOrderAndShowWhatTheUserSees) {
    // A fresh rig for each row, so feedback made in one row is made anew in the next.
    Reporting rig;
    GetParam().report(rig);
    EXPECT_THAT(rig.journal.take(), ElementsAreArray(GetParam().journal));
    EXPECT_EQ(rig.shown(), GetParam().shown);
}

// Feedback is made when first needed and then kept, so "make feedback" stands at most once in a
// row, even where a legend and a toast follow each other. A row whose report needs no feedback
// must not have the line.
INSTANTIATE_TEST_SUITE_P(
    EachReport, AppDelegateReports,
    ::testing::Values(
        ReportCase{"SuccessShowsItsToastThenTellsOnboarding",
                   [](Reporting& rig) { rig.carryOut(succeeded(Command::archive)); },
                   {"make feedback", "onboarding.heard archive"},
                   "toast Archived"},
        ReportCase{"MissingMailboxIsReportedToTheSettingsModelAndToasted",
                   [](Reporting& rig) { rig.carryOut(missingMailbox()); },
                   {"make feedback", "model.other", "onboarding.heard quickFile"},
                   "toast Receipts isn't in Mail any more"},
        ReportCase{"InsertedSnippetIsNotedOnSuccess",
                   [](Reporting& rig) {
                       // The outcome does not say which snippet was inserted; the delegate takes
                       // it from the pickers, and this id is the one noted.
                       rig.pickers->lastPicked = "thanks";
                       rig.carryOut(succeeded(Command::insertSnippet));
                   },
                   {"snippets.noteInserted thanks", "onboarding.heard insertSnippet"},
                   "nothing"},
        ReportCase{"FailedSnippetInsertionNotesNothing",
                   [](Reporting& rig) {
                       // The same pick is in place as in the row before, so the missing note is
                       // due to the failure and not to an empty pick.
                       rig.pickers->lastPicked = "thanks";
                       rig.carryOut({.command = Command::insertSnippet,
                                     .failure = CommandFailure{.reason = FailureReason::menuItemMissing}});
                   },
                   {"make feedback", "onboarding.heard insertSnippet"},
                   "toast Couldn't insert the snippet."},
        ReportCase{"DeactivationEndsTheLegend",
                   [](Reporting& rig) {
                       // The legend has to be up first, or the expected "nothing" would hold even
                       // if deactivation did nothing.
                       rig.prefixChanged(prefix("g"));
                       rig.delegate->engineDidDeactivate(*rig.engine);
                   },
                   {"voiceOver.announcePrefix g", "make feedback"},
                   "nothing"},
        ReportCase{"SelfCheckGoesToStatusMenuProblemsAndSettings",
                   [](Reporting& rig) { rig.delegate->engineDidFinishSelfCheck(*rig.engine, {}); },
                   {"statusMenu.selfCheck", "problems.selfCheck", "problems.update", "model.selfCheck"},
                   "nothing"},
        ReportCase{"PrefixIsAnnouncedAndItsLegendShown",
                   [](Reporting& rig) { rig.prefixChanged(prefix("g")); },
                   {"voiceOver.announcePrefix g", "make feedback"},
                   "legend g"},
        ReportCase{"PrefixWithTheLegendOffIsAnnouncedOnlyAndEndsTheLegend",
                   [](Reporting& rig) {
                       rig.prefixChanged(prefix("g"));
                       // Turning the setting off writes the sync and model lines in the middle of
                       // the list. The same prefix is then still announced, but it takes down the
                       // legend that the first one showed.
                       rig.changeSettings(
                           [](KestrovaSettings& settings) { settings.showsPrefixHUD = false; });
                       rig.prefixChanged(prefix("g"));
                   },
                   {"voiceOver.announcePrefix g", "make feedback", "sync.settingsChanged", "model.settings",
                    "voiceOver.announcePrefix g"},
                   "nothing"},
        ReportCase{"PrefixWithoutSecondKeysEndsTheLegend",
                   [](Reporting& rig) {
                       rig.prefixChanged(prefix("g"));
                       // A legend lists second keys: g has some and q has none, so q is announced
                       // and the legend for g goes away.
                       rig.prefixChanged(prefix("q"));
                   },
                   {"voiceOver.announcePrefix g", "make feedback", "voiceOver.announcePrefix q"},
                   "nothing"},
        ReportCase{"NoPrefixEndsTheLegend",
                   [](Reporting& rig) {
                       rig.prefixChanged(prefix("g"));
                       // The end of a prefix is not announced, so the journal keeps only the lines
                       // of the g before it.
                       rig.prefixChanged(std::nullopt);
                   },
                   {"voiceOver.announcePrefix g", "make feedback"},
                   "nothing"},
        ReportCase{"AToastReplacesTheLegend",
                   [](Reporting& rig) {
                       rig.prefixChanged(prefix("g"));
                       // The toast uses the feedback made for the legend, and shown() then reports
                       // the toast alone.
                       rig.carryOut(succeeded(Command::archive));
                   },
                   {"voiceOver.announcePrefix g", "make feedback", "onboarding.heard archive"},
                   "toast Archived"},
        ReportCase{"RingMovesAndHides",
                   [](Reporting& rig) {
                       rig.delegate->engineSelectModeRingDidChange(*rig.engine, mailWindow);
                       // An empty frame stands for no ring, which hides the one just shown.
                       rig.delegate->engineSelectModeRingDidChange(*rig.engine, std::nullopt);
                   },
                   {"ring.show", "ring.hide"},
                   "nothing"},
        ReportCase{"ConfirmationActivatesThenAsks",
                   [](Reporting& rig) {
                       // The program comes to the front before the alert runs. The row sets no
                       // answer, so the rig's own, a no, comes back through the callback.
                       rig.delegate->engineConfirm(
                           *rig.engine, {"Unsubscribe?", "From news", "Unsubscribe"},
                           [&rig](bool answer) { rig.journal.note(answer ? "answer yes" : "answer no"); });
                   },
                   {"activation.activateSelf", "alerts.runWarning Unsubscribe?", "answer no"},
                   "nothing"},
        ReportCase{"CopyMessageLinkPutsTheLinkOnThePasteboard",
                   [](Reporting& rig) {
                       // The id is given in its angle brackets; the link leaves them out and
                       // escapes the @, so <a@b> ends as a%40b.
                       rig.source->selection = {MessageIDRead::messages({{"<a@b>"}}), 1};
                       rig.delegate->engineCopyMessageLink(*rig.engine, [&rig](auto copy) {
                           rig.journal.note(copy && copy->succeeded() ? "copied" : "not copied");
                       });
                       // Runs whatever the copy has put on the scheduler, so that its answer is in
                       // the journal before the comparison.
                       rig.scheduler.runUntilIdle();
                   },
                   {"make feedback", "make messageLinks", "pasteboard kestrova://message/a%40b", "copied"},
                   "nothing"}),
    [](const auto& info) { return info.param.name; });

TEST(AppDelegateReportsSettings, TheModelHearsOfMissingMailboxesAndSelfChecks) {
    Reporting rig;
    rig.carryOut(missingMailbox());
    // The first two parts are empty, so the language, en, is what shows that this very report was
    // stored.
    rig.delegate->engineDidFinishSelfCheck(*rig.engine, {{}, {}, "en"});
    EXPECT_THAT(rig.models->quickFiles->reportedMissing(), ElementsAre("Receipts"));
    ASSERT_TRUE(rig.models->system->selfCheck());
    EXPECT_EQ(rig.models->system->selfCheck()->language, "en");
}

TEST(AppDelegateReportsHelp, ShowHelpTogglesTheOverlayNearMailsWindow) {
    Reporting rig;
    rig.carryOut(succeeded(Command::showHelp));
    EXPECT_TRUE(rig.delegate->engineIsHelpVisible(*rig.engine));
    EXPECT_EQ(rig.helpWindow->title, "Keyboard shortcuts");
    // The same outcome a second time closes the overlay, so success toggles it rather than opening
    // it.
    rig.carryOut(succeeded(Command::showHelp));
    EXPECT_FALSE(rig.delegate->engineIsHelpVisible(*rig.engine));
    // Sent while the overlay is closed: if a failure toggled too, the overlay would be open again
    // here.
    rig.carryOut(
        {.command = Command::showHelp, .failure = CommandFailure{.reason = FailureReason::menuItemMissing}});
    EXPECT_FALSE(rig.delegate->engineIsHelpVisible(*rig.engine));
}

TEST(AppDelegateReportsHelp, MailsOwnShortcutsAreTitledAsMailsAndDismissedOnRequest) {
    Reporting rig;
    CommandOutcome outcome = succeeded(Command::showHelp);
    // Shortcuts carried in the outcome make the overlay Mail's own, which the title shows; a plain
    // success gives the title checked in the test before.
    outcome.success = CommandSuccess::mailShortcuts({HelpSection{"Message", {}}});
    rig.carryOut(outcome);
    EXPECT_EQ(rig.helpWindow->title, "Mail’s keyboard shortcuts");
    rig.delegate->engineHelpTookKey(*rig.engine, 53, false); // Escape
    EXPECT_FALSE(rig.delegate->engineIsHelpVisible(*rig.engine));
}

TEST(AppDelegateReportsConfirm, OnlyTheFirstButtonConfirms) {
    for (const bool answer : {true, false}) {
        Reporting rig;
        rig.alerts.answer = answer;
        // Starts empty so that a callback that is not called differs from a no. It is read right
        // after the call, so the answer must come before engineConfirm returns.
        std::optional<bool> heard;
        rig.delegate->engineConfirm(*rig.engine, {"Unsubscribe?", "From news", "Unsubscribe"},
                                    [&heard](bool value) { heard = value; });
        EXPECT_EQ(heard, answer);
        EXPECT_THAT(rig.alerts.shown,
                    ElementsAre(Alerts::Warning{"Unsubscribe?", "From news", "Unsubscribe"}));
    }
}

TEST(AppDelegateReportsToast, TheInboxCountShowsOnlyInInboxZeroMode) {
    Reporting rig;
    CommandOutcome outcome = succeeded(Command::archive);
    // The count is the same for both calls below, and only the flag for inbox zero mode decides
    // whether "3 left" becomes the detail.
    outcome.facts.inboxRemaining = 3;
    const SnoozeClock clock = rig.makers().snoozeClock();
    EXPECT_EQ(AppDelegate::toast(outcome, false, clock)->detail, std::nullopt);
    EXPECT_EQ(AppDelegate::toast(outcome, true, clock)->detail, "3 left");
}

TEST(AppDelegateReportsToast, AnOutcomeWithoutAFrameShowsWhereTheLastOneWas) {
    Reporting rig;
    rig.carryOut(succeeded(Command::archive));
    // This outcome has no frame, so the anchor must still be the one that the first outcome
    // brought.
    rig.carryOut({.command = Command::archive, .succeeded = true});
    EXPECT_EQ(rig.feedback->anchor(), mailWindow);
}

} // namespace
} // namespace kestrova
