/*
 * Checks the decisions around sending a reply and archiving the message it answers: which row is
 * the original, which windows belong to it, whether the current selection may be archived, and
 * when to stop waiting for the compose window to close. Each decision depends only on facts passed
 * in, with an empty optional for a fact that could not be had. The close watch receives its clock,
 * sleep, cancel test and look as callbacks, so its five seconds pass without real waiting.
 */
#include "core/mail/SendAndArchive.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using SendAndArchive::ArchivePlan;
using SendAndArchive::CloseLook;
using SendAndArchive::CloseOutcome;

const SubjectPrefixes englishPrefixes("Re:", "Fwd:");
// Sender, subject and date, in that order. The tables below use it as the baseline and mostly
// change one field at a time.
const MessageRowFacts lunch{"Ann Lee", "Lunch", "Yesterday"};

// Prefixes may repeat, and case and the encoding of é do not count. Two subjects with nothing left
// after stripping do not agree, since otherwise "Re:" and "Fwd:" would tie together unrelated
// messages that have no subject.
TEST(SendAndArchiveSubjects, AgreeOnceTheirPrefixesAreStripped) {
    const struct {
        std::string first;
        std::string second;
        bool same;
    } cases[] = {
        {"re:re:  Lunch", "Lunch", true},
        {"Lunch", "LUNCH", true},
        {"Re: Lunch", "Fwd: Lunch", true},
        {"Caf\u00E9", "Re: Cafe\u0301", true},
        {"Re[2]: Lunch", "Lunch", false},
        {"Lunch", "Lunch plans", false},
        {"", "", false},
        {" \u200F ", " \u200F ", false},
        {"Re:", "Fwd:", false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(SendAndArchive::sameSubject(testCase.first, testCase.second, englishPrefixes),
                  testCase.same)
            << testCase.first << " / " << testCase.second;
    }
}

TEST(SendAndArchiveOriginal, IsTheTieOrTheSingleSelectedRowTheReplyAnswers) {
    // Its recipient text yields the name "ann lee", which is the sender of the selected row, and
    // its subject strips to that row's "Lunch". The cases below take away one of these conditions
    // at a time.
    const ComposeHeaders reply{"Re: Lunch", std::vector<std::string>{"Ann Lee <al>"}, {}};
    const std::vector<MessageRowFacts> selection{lunch};
    const MessageRowFacts tie{"Bob", "Plans", "Monday"};
    const struct {
        const char* name;
        std::optional<MessageRowFacts> tie;
        std::optional<std::vector<MessageRowFacts>> selection;
        // The recipients keep a forward from passing for a reply: "Fwd: Lunch" to Bob has a prefix
        // and the right subject, but Bob is not the row's sender. In the token case the field text
        // is only the placeholder character, so the sender is found through the third member.
        ComposeHeaders reply;
        std::optional<SubjectPrefixes> prefixes;
        std::optional<MessageRowFacts> original;
    } cases[] = {
        {"the reply answers the selected row", std::nullopt, selection, reply, englishPrefixes, lunch},
        {"a tie, whatever else", tie, std::vector<MessageRowFacts>{}, ComposeHeaders{}, std::nullopt, tie},
        {"no prefixes", std::nullopt, selection, reply, std::nullopt, std::nullopt},
        {"no selection", std::nullopt, std::nullopt, reply, englishPrefixes, std::nullopt},
        {"two selected rows", std::nullopt, std::vector<MessageRowFacts>{lunch, lunch}, reply,
         englishPrefixes, std::nullopt},
        {"no reply subject", std::nullopt, selection, ComposeHeaders{std::nullopt, reply.recipients, {}},
         englishPrefixes, std::nullopt},
        {"a reply subject without a prefix", std::nullopt, selection,
         ComposeHeaders{"Lunch", reply.recipients, {}}, englishPrefixes, std::nullopt},
        {"another subject", std::nullopt, selection, ComposeHeaders{"Re: Dinner", reply.recipients, {}},
         englishPrefixes, std::nullopt},
        {"a row without a subject", std::nullopt,
         std::vector<MessageRowFacts>{{"Ann Lee", std::nullopt, "Yesterday"}}, reply, englishPrefixes,
         std::nullopt},
        {"a row without a sender", std::nullopt,
         std::vector<MessageRowFacts>{{std::nullopt, "Lunch", "Yesterday"}}, reply, englishPrefixes,
         std::nullopt},
        {"no recipients read", std::nullopt, selection, ComposeHeaders{"Re: Lunch", std::nullopt, {}},
         englishPrefixes, std::nullopt},
        {"a forward to someone else", std::nullopt, selection,
         ComposeHeaders{"Fwd: Lunch", std::vector<std::string>{"Bob"}, {}}, englishPrefixes, std::nullopt},
        {"the sender as a token", std::nullopt, selection,
         ComposeHeaders{"AW: Lunch", std::vector<std::string>{"\uFFFC"}, {"Ann Lee"}},
         SubjectPrefixes("AW:", "WG:"), lunch},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(
            SendAndArchive::original(testCase.tie, testCase.selection, testCase.reply, testCase.prefixes),
            testCase.original)
            << testCase.name;
    }
}

// The prefix is what marks a window as an answer; a bare "Lunch" could just as well be the window
// of the message itself.
TEST(SendAndArchiveWindows, AnswerARowByAPrefixedTitleAndShowItByTheSubjectAndASeparator) {
    const struct {
        std::optional<std::string> title;
        bool answers;
    } replies[] = {
        {"Re: Lunch", true}, {"RE: lunch", true},   {"Fwd: Re: Lunch", true},
        {"Lunch", false},    {"Re: Dinner", false}, {std::nullopt, false},
    };
    for (const auto& reply : replies) {
        EXPECT_EQ(SendAndArchive::windowAnswers(reply.title, lunch, englishPrefixes), reply.answers)
            << reply.title.value_or("(none)");
    }
    // A row without a subject has nothing to compare, so even a prefixed title does not answer it.
    EXPECT_FALSE(SendAndArchive::windowAnswers("Re: Lunch", MessageRowFacts{}, englishPrefixes));

    // The title must start with the subject in the same case, unlike the comparison above. What
    // follows must be nothing but blanks and marks, or a separator: "Lunch (2)" passes because of
    // its bracket, while "Lunch 2" fails because a digit comes after the blank.
    const struct {
        std::optional<std::string> title;
        bool shows;
    } shown[] = {
        {"Lunch", true},          {"Lunch \u2014 Inbox", true},
        {"Lunch - Inbox", true},  {"Lunch (2)", true},
        {" Lunch\u200F  ", true}, {"Lunch2", false},
        {"Lunch A", false},       {"Lunch 2", false},
        {"Lunch plans", false},   {"Lunch ", true},
        {"lunch", false},         {"Lunc", false},
        {std::nullopt, false},
    };
    for (const auto& window : shown) {
        EXPECT_EQ(SendAndArchive::messageWindowShows(window.title, lunch), window.shows)
            << window.title.value_or("(none)");
    }
    EXPECT_TRUE(
        SendAndArchive::messageWindowShows("Cafe\u0301 \u2014 Inbox", {"Ann", "Caf\u00E9", "Monday"}));
    // An empty string is the start of any title, so a subject that folds to nothing has to be
    // refused, or each window would seem to show the message.
    EXPECT_FALSE(SendAndArchive::messageWindowShows("Lunch", {"Ann", " \u200F", "Monday"}));
    EXPECT_FALSE(SendAndArchive::messageWindowShows("Lunch", {"Ann", std::nullopt, "Monday"}));
}

TEST(SendAndArchivePlan, ArchivesOnlyASingleSelectedRowThatIsStillTheOriginal) {
    const struct {
        const char* name;
        std::optional<std::vector<MessageRowFacts>> selected;
        // True when the selected row is known to be the one recorded earlier. It makes up for a
        // changed date, as from "Yesterday" to "Today", but not for another subject or for a
        // second selected row.
        bool recordedRow;
        // With prefixes, "LUNCH" counts as the same subject as "Lunch". Without them the looser
        // comparison is not available and only the subject as written passes.
        std::optional<SubjectPrefixes> prefixes;
        ArchivePlan plan;
        // It stands last and has a default, so a case names an original only when it needs another
        // one. The blank sender does: both sides are equal, yet a blank identifies nobody and the
        // plan must be notFound.
        MessageRowFacts original = lunch;
    } cases[] = {
        {"the original", std::vector<MessageRowFacts>{lunch}, false, englishPrefixes,
         ArchivePlan::archiveSelection},
        {"its subject in capitals", std::vector<MessageRowFacts>{{"Ann Lee", "LUNCH", "Yesterday"}}, false,
         englishPrefixes, ArchivePlan::archiveSelection},
        {"its subject in capitals, without prefixes",
         std::vector<MessageRowFacts>{{"Ann Lee", "LUNCH", "Yesterday"}}, false, std::nullopt,
         ArchivePlan::notFound},
        {"the same subject, without prefixes", std::vector<MessageRowFacts>{lunch}, false, std::nullopt,
         ArchivePlan::archiveSelection},
        {"another date", std::vector<MessageRowFacts>{{"Ann Lee", "Lunch", "Today"}}, false, englishPrefixes,
         ArchivePlan::notFound},
        {"another date, the recorded row", std::vector<MessageRowFacts>{{"Ann Lee", "Lunch", "Today"}}, true,
         englishPrefixes, ArchivePlan::archiveSelection},
        {"another subject, the recorded row",
         std::vector<MessageRowFacts>{{"Ann Lee", "Dinner", "Yesterday"}}, true, englishPrefixes,
         ArchivePlan::notFound},
        {"no date", std::vector<MessageRowFacts>{{"Ann Lee", "Lunch", std::nullopt}}, false, englishPrefixes,
         ArchivePlan::notFound},
        {"a blank sender on both", std::vector<MessageRowFacts>{{" ", "Lunch", "Yesterday"}}, false,
         englishPrefixes, ArchivePlan::notFound, MessageRowFacts{" ", "Lunch", "Yesterday"}},
        {"two rows, one the original", std::vector<MessageRowFacts>{lunch, lunch}, true, englishPrefixes,
         ArchivePlan::notFound},
        {"no selection read", std::nullopt, false, englishPrefixes, ArchivePlan::notFound},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(SendAndArchive::plan(testCase.original, testCase.selected, testCase.recordedRow,
                                       testCase.prefixes),
                  testCase.plan)
            << testCase.name;
    }
}

/// A compose window watched on a clock of its own: each sleep moves it on.
struct CloseWatch {
    // What the window shows at each look, in order. The last entry repeats once the list is used
    // up, so a single open look means a window that never closes. The list needs at least one
    // entry, because the index would otherwise fall outside it.
    std::vector<CloseLook> looks;
    /// Cancelled at the start of this look, counted from 0; never when absent.
    std::optional<std::size_t> cancelledAt{};
    // The start is far from zero, so a watch that took the clock reading for elapsed time would
    // give up at once.
    double now = 100;
    // Counts the looks made so far and is also the index of the next one. The cancel test compares
    // against it, so cancelledAt 2 lets looks 0 and 1 happen first.
    std::size_t looked = 0;
    std::vector<double> sleeps{};

    // The callbacks share this object: a sleep moves the clock that the next reading returns, and
    // a look moves the count that the cancel test reads. A second run would go on from the state
    // the first one left, so each scenario builds its own watch.
    CloseOutcome run() {
        return SendAndArchive::watchClose([this] { return now; },
                                          [this](double seconds) {
                                              sleeps.push_back(seconds);
                                              now += seconds;
                                          },
                                          [this] { return cancelledAt && looked >= *cancelledAt; },
                                          [this] { return looks[std::min(looked++, looks.size() - 1)]; });
    }
};

TEST(SendAndArchiveCloseWatch, EndsAtTheFirstLookThatTellsOrAfterFiveSeconds) {
    // Two open looks cost one sleep each, and the third look ends the watch without another sleep.
    CloseWatch gone{{CloseLook::open, CloseLook::open, CloseLook::gone}};
    EXPECT_EQ(gone.run(), CloseOutcome::closed);
    EXPECT_EQ(gone.sleeps, (std::vector<double>{0.05, 0.05}));

    CloseWatch sheet{{CloseLook::sheet}};
    EXPECT_EQ(sheet.run(), CloseOutcome::stayedOpen);
    EXPECT_TRUE(sheet.sleeps.empty());

    CloseWatch open{{CloseLook::open}};
    // The limit counts from the first clock reading, so the watch ends at 5.03 and not at 5. The
    // added sleeps gather rounding errors, hence the tolerances. The last sleep must not overshoot
    // the limit, and none may be longer than the usual step.
    open.now = 0.03;
    EXPECT_EQ(open.run(), CloseOutcome::stayedOpen);
    EXPECT_NEAR(open.now, 5.03, 1e-9);
    EXPECT_TRUE(std::ranges::all_of(open.sleeps, [](double seconds) { return seconds <= 0.05 + 1e-12; }));

    // Cancellation is tested before the look: the window is already gone, but the outcome is
    // cancelled and no look is made.
    CloseWatch cancelledFirst{{CloseLook::gone}, 0};
    EXPECT_EQ(cancelledFirst.run(), CloseOutcome::cancelled);
    EXPECT_EQ(cancelledFirst.looked, 0U);

    CloseWatch cancelledAfterASleep{{CloseLook::open}, 2};
    EXPECT_EQ(cancelledAfterASleep.run(), CloseOutcome::cancelled);
    EXPECT_EQ(cancelledAfterASleep.looked, 2U);
}

} // namespace
} // namespace kestrova
