/*
 * Checks how a starting copy of the program decides whether to run or to leave its work to a copy
 * already running. Its arguments give the process it replaces and the links to open, from which a
 * request is made: show the settings, or open links. settle tries the lock first and, while
 * another copy holds it, posts the request until it is accepted or patience runs out. The tests
 * supply process facts, fake notification centres and a clock moved by hand, so they neither take
 * a real lock nor wait.
 */
#include "app/instance/SingleInstance.hpp"

#include "support/app/FakeNotificationCenter.hpp"
#include "support/app/FakeRunningApplications.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using platform::RunningApplication;

TEST(SingleInstance, ReplacedPIDReadsOnlyTheArgumentAfterTheFirstReplacing) {
    // The accepted form is an optional single sign and ASCII digits that fit a signed 32-bit
    // number, with nothing before or after. 2147483647 passes and 2147483648 is refused rather
    // than wrapped. A bad first value is final: "x" is not made good by a later pair holding 7.
    static const struct {
        std::vector<std::string> arguments;
        std::optional<std::int32_t> pid;
    } cases[] = {
        {{"--replacing", "4242"}, 4242},
        {{"-v", "--replacing", "+4242"}, 4242},
        {{"--replacing", "-17"}, -17},
        {{"--replacing", "2147483647"}, 2147483647},
        {{"--replacing", "-2147483648"}, -2147483648},
        {{"--replacing", "2147483648"}, std::nullopt},
        {{"--replacing", "99999999999999999999"}, std::nullopt},
        {{"--replacing", "42a1"}, std::nullopt},
        {{"--replacing", " 42"}, std::nullopt},
        {{"--replacing", "+"}, std::nullopt},
        {{"--replacing", "+-4"}, std::nullopt},
        {{"--replacing", ""}, std::nullopt},
        {{"--replacing", "\xd9\xa4\xd9\xa2"}, std::nullopt}, // Arabic-Indic digits
        {{"--replacing"}, std::nullopt},
        {{"4242"}, std::nullopt},
        {{}, std::nullopt},
        {{"--replacing", "x", "--replacing", "7"}, std::nullopt},
        {{"--replacing", "7", "--replacing", "8"}, 7},
    };
    for (const auto& test : cases) {
        // The arguments are printed on failure because the rows have no names.
        EXPECT_EQ(SingleInstance::replacedPID(test.arguments), test.pid)
            << ::testing::PrintToString(test.arguments);
    }
}

// Poster and observer each build the name from their own bundle, so they meet only if both get the
// same result. The prefix is the bundle identifier, or a fixed name when the bundle has none.
TEST(SingleInstance, TheNotificationIsNamedByTheBundleOrTheFallback) {
    EXPECT_EQ(SingleInstance::showSettings({.identifier = "com.example.k"}), "com.example.k.showSettings");
    EXPECT_EQ(SingleInstance::showSettings({}), "org.tallowmere.Kestrova.showSettings");
    EXPECT_EQ(SingleInstance::openURLs({.identifier = "com.example.k"}), "com.example.k.openURLs");
    EXPECT_EQ(SingleInstance::openURLs({}), "org.tallowmere.Kestrova.openURLs");
}

TEST(SingleInstance, TheURLsToOpenAreTheArgumentsOfTheOwnScheme) {
    static const struct {
        std::vector<std::string> arguments;
        std::vector<std::string> urls;
    } cases[] = {
        {{"kestrova://message/a%40b"}, {"kestrova://message/a%40b"}},
        {{"--untrusted", "KESTROVA://MESSAGE/a", "https://example.com", "kestrova:x", "--replacing", "7"},
         {"KESTROVA://MESSAGE/a", "kestrova:x"}},
        {{"kestrova"}, {}},
        {{"xkestrova://message/a"}, {}},
        {{"kestrov://message/a"}, {}},
        {{":kestrova"}, {}},
        {{}, {}},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(SingleInstance::urlArguments(test.arguments), test.urls)
            << ::testing::PrintToString(test.arguments);
    }
}

TEST(SingleInstance, AnotherCopyIsOneThatIsNeitherThisNorTheReplacedNorEnding) {
    // This is the starting process itself: its id, 10, matches the one in ProcessFacts below. It
    // appears in the running list and must not be taken for another copy.
    const RunningApplication self{10, "com.example.k", "/a/K.app", false};
    const RunningApplication replaced{20, "com.example.k", "/b/K.app", false};
    const RunningApplication ending{30, "com.example.k", "/c/K.app", true};
    // Differs from this copy in folder as well as id. The identifier decides what counts as a
    // copy, so the path must not matter.
    const RunningApplication elsewhere{40, "com.example.k", "/d/K.app", false};
    const RunningApplication stranger{50, "com.example.other", "/e/O.app", false};
    // The row with a malformed id ends in the letter O, not a zero. It does not parse, so nothing
    // is exempted and process 20 counts as another copy. When two copies qualify, the first in the
    // running list wins.
    static const struct {
        const char* name;
        std::vector<RunningApplication> running;
        std::vector<std::string> arguments;
        std::optional<std::int32_t> other;
    } cases[] = {
        {"only this copy", {self}, {}, std::nullopt},
        {"another application", {self, stranger}, {}, std::nullopt},
        {"a copy from another folder", {self, elsewhere}, {}, 40},
        {"the copy being replaced", {replaced, self}, {"--replacing", "20"}, std::nullopt},
        {"a malformed replaced id", {replaced, self}, {"--replacing", "2O"}, 20},
        {"a copy besides the replaced one", {replaced, self, elsewhere}, {"--replacing", "20"}, 40},
        {"a copy that is ending", {ending, self}, {}, std::nullopt},
        {"the first of two", {elsewhere, replaced, self}, {}, 40},
    };
    for (const auto& test : cases) {
        fixtures::FakeRunningApplications applications;
        applications.applications = test.running;
        const ProcessFacts process{10, test.arguments, {.identifier = "com.example.k"}};
        const auto other = SingleInstance::otherInstance(process, applications);
        // Compares ids only; an empty result maps to nullopt so that both outcomes fit one
        // expectation.
        EXPECT_EQ(other ? std::optional(other->pid) : std::nullopt, test.other) << test.name;
    }
}

TEST(SingleInstance, ABundleWithoutIdentifierLooksForTheEmptyOne) {
    fixtures::FakeRunningApplications applications;
    // The second entry carries the fallback name used for notifications. It must not be found,
    // because the search compares the bundle's own identifier and does not apply that fallback.
    applications.applications = {{7, "", "", false}, {8, "org.tallowmere.Kestrova", "", false}};
    const auto other = SingleInstance::otherInstance({10, {}, {}}, applications);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->pid, 7);
}

/// `count` links of the own scheme, numbered from 1.
std::vector<std::string> links(int count) {
    std::vector<std::string> made;
    for (int number = 1; number <= count; ++number) {
        made.push_back("kestrova://message/" + std::to_string(number));
    }
    return made;
}

TEST(SingleInstance, ASecondStartHandsOverTheLinksThatFitAndTellsTheRest) {
    // The prefix adds 19 characters to a text already at the limit, so this link is just too long
    // to travel.
    const std::string tooLong = "kestrova://message/" + std::string(NotificationMessage::maxTextSize, 'a');
    std::vector<std::string> mixed = links(32);
    // Puts the two unfit links right after the first good one. They must not use up places: all 32
    // good links still go, although the list has 34.
    mixed.insert(mixed.begin() + 1, {tooLong, "kestrova://message/a\nb"});
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        // Empty when links were given but none can travel. The start then posts nothing at all,
        // instead of falling back to a request for the settings.
        std::optional<NotificationMessage::Message> request;
        // Holds links of the own scheme only, in argument order. The https address in the last row
        // is not a link for this program, so it is not reported.
        std::vector<std::string> leftOut;
        // Travels as the single text of a settings request. One that cannot travel is dropped and
        // the request still goes out; a request with links leaves the token out altogether. The
        // default lets the other rows omit it.
        std::optional<std::string> activationToken{};
    } cases[] = {
        {"no links", {"--untrusted"}, NotificationMessage::Message{"com.example.k.showSettings"}, {}},
        {"no links, with the launcher's activation token",
         {},
         NotificationMessage::Message{"com.example.k.showSettings", {"sway-token-1"}},
         {},
         "sway-token-1"},
        {"an activation token that cannot travel",
         {},
         NotificationMessage::Message{"com.example.k.showSettings"},
         {},
         "token\nwith a line break"},
        {"links, which bring their own window forward",
         links(1),
         NotificationMessage::Message{"com.example.k.openURLs", links(1)},
         {},
         "sway-token-1"},
        {"as many as fit", links(32), NotificationMessage::Message{"com.example.k.openURLs", links(32)}, {}},
        {"one too many",
         links(33),
         NotificationMessage::Message{"com.example.k.openURLs", links(32)},
         {"kestrova://message/33"}},
        {"those that cannot travel, wherever they stand",
         mixed,
         NotificationMessage::Message{"com.example.k.openURLs", links(32)},
         {tooLong, "kestrova://message/a\nb"}},
        {"none that can travel", {"https://example.com", tooLong}, std::nullopt, {tooLong}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        fixtures::Journal journal;
        fixtures::FakeNotificationCenter center;
        fixtures::FakeNotificationCenter::Client running(center, journal);
        // Both clients share one centre, so what this one posts reaches the observers of the
        // other, as between two processes.
        fixtures::FakeNotificationCenter::Client starting(center, journal);
        std::vector<std::string> posted;
        running.observe("com.example.k.showSettings", [&](const auto& texts) {
            // The marker records which notification arrived, since a settings request may carry no
            // texts and would otherwise look like silence.
            posted.push_back("showSettings");
            posted.insert(posted.end(), texts.begin(), texts.end());
        });
        running.observe("com.example.k.openURLs", [&](const auto& urls) { posted = urls; });

        // Posts the request and also returns it, so the test can compare what was meant to be sent
        // with what the running copy received.
        const SingleInstance::HandOver handed = SingleInstance::handOver(
            {600, test.arguments, {.identifier = "com.example.k"}, test.activationToken}, starting);
        EXPECT_EQ(handed.request, test.request);
        EXPECT_EQ(handed.leftOut, test.leftOut);
        // Rebuilt in the form the observers record: the marker for a settings request, then the
        // texts. It stays empty without a request, which proves that nothing was posted.
        std::vector<std::string> expected;
        if (test.request && test.request->name.ends_with("showSettings")) {
            expected.push_back("showSettings");
        }
        if (test.request) {
            expected.insert(expected.end(), test.request->texts.begin(), test.request->texts.end());
        }
        EXPECT_EQ(posted, expected);
    }
}

TEST(SingleInstance, TheNoteNamesEachLinkLeftOutAsText) {
    // A request alone gives no note; only links left out are worth telling.
    EXPECT_EQ(SingleInstance::leftOutNote({.request = NotificationMessage::Message{"a"}}), "");
    // The escape character is replaced by a question mark and the rest of the link stays, so
    // printing the note cannot send a control sequence to a terminal.
    EXPECT_EQ(
        SingleInstance::leftOutNote({.leftOut = {"kestrova://message/33", "kestrova://message/\x1b[2Jx"}}),
        "kestrova: 2 links were not handed over to the running copy, which takes at most 32 links of at "
        "most 4096 bytes without control characters:\n"
        "  kestrova://message/33\n"
        "  kestrova://message/?[2Jx\n");
}

TEST(SingleInstance, AShowSettingsRequestRunsTheHandlerEachTimeWithItsActivationToken) {
    fixtures::Journal journal;
    fixtures::FakeNotificationCenter center;
    fixtures::FakeNotificationCenter::Client first(center, journal);
    fixtures::FakeNotificationCenter::Client second(center, journal);
    std::vector<std::optional<std::string>> tokens;
    SingleInstance::onShowSettingsRequest(
        first, {.identifier = "com.example.k"},
        [&](const std::optional<std::string>& token) { tokens.push_back(token); });
    // A different name under the same identifier, to show that the handler listens to the full
    // name and not to the prefix.
    second.post("com.example.k.other", {});
    EXPECT_TRUE(tokens.empty());
    second.post(SingleInstance::showSettings({.identifier = "com.example.k"}), {});
    // Handlers stay registered after a request. The first posting has no text and yields nullopt,
    // the second yields its text as the token.
    second.post(SingleInstance::showSettings({.identifier = "com.example.k"}), {"sway-token-2"});
    EXPECT_EQ(tokens, (std::vector<std::optional<std::string>>{std::nullopt, "sway-token-2"}));
}

TEST(SingleInstance, AnOpenURLsRequestHandsItsURLsToTheHandler) {
    fixtures::Journal journal;
    fixtures::FakeNotificationCenter center;
    fixtures::FakeNotificationCenter::Client first(center, journal);
    fixtures::FakeNotificationCenter::Client second(center, journal);
    std::vector<std::vector<std::string>> heard;
    SingleInstance::onOpenURLsRequest(first, {.identifier = "com.example.k"},
                                      [&](const std::vector<std::string>& urls) { heard.push_back(urls); });
    // Must not reach this handler, although it comes from the same bundle; the single entry
    // expected below would become two.
    second.post(SingleInstance::showSettings({.identifier = "com.example.k"}), {});
    second.post(SingleInstance::openURLs({.identifier = "com.example.k"}),
                {"kestrova://message/a", "kestrova:b"});
    // One posting makes one call with all its links in order, not a call for each link.
    EXPECT_EQ(heard, (std::vector<std::vector<std::string>>{{"kestrova://message/a", "kestrova:b"}}));
}

/// A running copy's notification centre as a start sees it while settling: it takes postings once
/// its copy listens.
struct SettlingCenter final : DistributedNotificationCenter {
    bool post(const std::string&, const std::vector<std::string>&) override {
        // Counts refused postings too, so the total tells how many times a start tried.
        ++posts;
        return listening;
    }
    // Ignores the handler, because a start that is settling only posts.
    void observe(const std::string&, Handler) override {}
    bool listening = false;
    int posts = 0;
};

TEST(SingleInstance, AStartRunsWithTheLockOrHandsOverToItsHolderForAWhile) {
    // Larger than any number of tries made here, so the event it stands for does not happen within
    // a row.
    constexpr int never = 1'000'000;
    using SingleInstance::Settled;
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        /// The tries, counted from 0, from which the lock is free, the holder listens and the
        /// replaced copy (process 77) has ended.
        int lockFreeFrom;
        int listensFrom;
        // While process 77 runs, a held lock is taken to be its own, so the start waits without
        // posting even though the centre would accept. That is why the row where it ends at try 4
        // expects no posts. Zero means it has already ended at the first try.
        int replacedEndsAt;
        Settled settled;
        // Follows from the tries: a holder that listens from try 3 refuses tries 0, 1 and 2 and
        // accepts the fourth posting. In the last row the tries are 160 to 163, again 4, which
        // also shows that the time spent waiting for the replaced copy is not charged to the
        // patience.
        int posts;
    } cases[] = {
        {"the lock is free", {}, 0, never, 0, Settled::runs, 0},
        {"its holder listens", {}, never, 0, 0, Settled::handedOver, 1},
        {"its holder listens a moment after taking it", {}, never, 3, 0, Settled::handedOver, 4},
        {"links none of which can travel", {"kestrova://message/a\nb"}, never, 0, 0, Settled::handedOver, 0},
        {"the copy it replaces ends", {"--replacing", "77"}, 4, 0, 4, Settled::runs, 0},
        {"another copy than the one it replaces", {"--replacing", "77"}, never, 0, 0, Settled::handedOver, 1},
        // 160 tries of 50 ms: the replaced copy takes 8 seconds to end, past the patience.
        {"the copy it replaces ends late", {"--replacing", "77"}, 160, never, 160, Settled::runs, 0},
        {"the copy it replaces ends late as another copy takes the lock and listens a moment after",
         {"--replacing", "77"},
         never,
         163,
         160,
         Settled::handedOver,
         4},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const ProcessFacts process{600, test.arguments, {.identifier = "com.example.k"}};
        SettlingCenter center;
        int tries = 0;
        Duration elapsed;
        const Settled settled = SingleInstance::settle(
            process, SingleInstance::request(process),
            {.takeLock =
                 [&] {
                     // Updated here because each try asks for the lock before it posts, so the
                     // centre's state is current by the time a posting arrives.
                     center.listening = tries >= test.listensFrom;
                     return tries >= test.lockFreeFrom ? SingleInstance::LockAttempt::taken
                                                       : SingleInstance::LockAttempt::held;
                 },
             .notifications = center,
             .isRunning = [&](std::int32_t pid) { return pid == 77 && tries < test.replacedEndsAt; },
             .elapsed = [&] { return elapsed; },
             .pause =
                 [&](Duration pause) {
                     // The pause is what ends a try: it advances the count and the simulated clock
                     // together, so 160 tries pass without real waiting.
                     ++tries;
                     elapsed = elapsed + pause;
                 }});
        EXPECT_EQ(settled, test.settled);
        EXPECT_EQ(center.posts, test.posts);
    }
}

TEST(SingleInstance, AStartWhoseRequestNobodyTakesTriesForItsPatienceAndNoLonger) {
    const ProcessFacts process{600, {}, {.identifier = "com.example.k"}};
    SettlingCenter center;
    Duration elapsed;
    const SingleInstance::Settled settled =
        SingleInstance::settle(process, SingleInstance::request(process),
                               {.takeLock = [] { return SingleInstance::LockAttempt::held; },
                                .notifications = center,
                                .isRunning = [](std::int32_t) { return false; },
                                .elapsed = [&] { return elapsed; },
                                .pause = [&](Duration pause) { elapsed = elapsed + pause; }});
    EXPECT_EQ(settled, SingleInstance::Settled::unanswered);
    EXPECT_GE(elapsed, SingleInstance::settlePatience);
    // Two retry intervals of slack allow for the last pause crossing the limit, while still
    // catching a start that keeps trying.
    EXPECT_LT(elapsed,
              SingleInstance::settlePatience + SingleInstance::settleRetry + SingleInstance::settleRetry);
    // Rules out a start that posts once and then merely waits; a holder that begins to listen
    // later has to be asked again.
    EXPECT_GT(center.posts, 1);
}

TEST(SingleInstance, AStartThatCannotHaveALockRuns) {
    const ProcessFacts process{600, {}, {.identifier = "com.example.k"}};
    SettlingCenter center;
    // A lock that cannot be had is not the same as one that is held: there may be no holder to
    // answer, so the start runs at once. The clock here stands still, so a start that waited for
    // its patience to end would not come back.
    EXPECT_EQ(SingleInstance::settle(process, SingleInstance::request(process),
                                     {.takeLock = [] { return SingleInstance::LockAttempt::unavailable; },
                                      .notifications = center,
                                      .isRunning = [](std::int32_t) { return false; },
                                      .elapsed = [] { return Duration(); },
                                      .pause = [](Duration) {}}),
              SingleInstance::Settled::runs);
    // Running without a lock must not also hand the work to someone else, or it could be done
    // twice.
    EXPECT_EQ(center.posts, 0);
}

} // namespace
} // namespace kestrova
