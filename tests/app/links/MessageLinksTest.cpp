#include "app/links/MessageLinks.hpp"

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

constexpr const char* openedWithMail = " with /System/Applications/Mail.app";

/// The message links the delegate makes, over the rig's fakes.
struct Links : AppDelegateRig {
    Links() {
        // The delegate has to exist before its links can be fetched. Emptying the journal last
        // keeps whatever construction noted out of the tests' expectations.
        make();
        links = delegate->messageLinks().get();
        journal.take();
    }
    // A plain pointer into what the delegate holds, so it is good only as long as the rig's
    // delegate lives.
    MessageLinks* links = nullptr;
};

struct OpenCase {
    std::string name;
    // The URLs go to handle in one call, so a case can also check order and mixed input.
    Lines urls;
    Lines journal;
    std::string shown;
};

class MessageLinksOpen : public ::testing::TestWithParam<OpenCase> {};

TEST_P(MessageLinksOpen, OpensOurLinksInMailAndIgnoresTheRest) {
    Links rig;
    rig.links->handle(GetParam().urls);
    EXPECT_THAT(rig.journal.take(), ElementsAreArray(GetParam().journal));
    EXPECT_EQ(rig.shown(), GetParam().shown);
}

// An ID without angle brackets gains them: a%40b opens message:%3Ca%40b%3E, just as the bracketed
// form does. A foreign scheme or host, or raw control characters or spaces, is dropped without a
// word. Once the scheme and host are ours, an unusable ID gives a toast instead, which is why
// a%0Ab is reported while a raw line break is ignored.
INSTANTIATE_TEST_SUITE_P(
    Links, MessageLinksOpen,
    ::testing::Values(
        OpenCase{"BracketedID",
                 {"kestrova://message/%3Ca%40b%3E"},
                 {std::string("open message:%3Ca%40b%3E") + openedWithMail},
                 "nothing"},
        OpenCase{"UpperCaseSchemeAndHost",
                 {"KESTROVA://MESSAGE/a%40b"},
                 {std::string("open message:%3Ca%40b%3E") + openedWithMail},
                 "nothing"},
        OpenCase{"TwoInOrder",
                 {"kestrova://message/one%40b", "kestrova://message/two%40b"},
                 {std::string("open message:%3Cone%40b%3E") + openedWithMail,
                  std::string("open message:%3Ctwo%40b%3E") + openedWithMail},
                 "nothing"},
        OpenCase{"OtherHost", {"kestrova://settings/a%40b"}, {}, "nothing"},
        OpenCase{"OtherScheme", {"https://message/a%40b", "message:%3Ca%40b%3E"}, {}, "nothing"},
        OpenCase{"NotAURL", {"", "kestrova", "kestrova:message/a%40b"}, {}, "nothing"},
        OpenCase{
            "RawControlCharacter", {"kestrova://message/a%40b\n", "kestrova://message/a b"}, {}, "nothing"},
        OpenCase{"NoMessageID", {"kestrova://message"}, {}, "toast Can't open link"},
        OpenCase{"SlashInTheID", {"kestrova://message/a/b"}, {}, "toast Can't open link"},
        OpenCase{"EncodedControlCharacter", {"kestrova://message/a%0Ab"}, {}, "toast Can't open link"}),
    [](const auto& info) { return info.param.name; });

TEST(MessageLinksOpenFailure, WithoutMailTheLinkCannotBeOpened) {
    Links rig;
    // With no installed application to find, nothing is opened and the toast is already there when
    // handle returns, with no turn of the scheduler.
    rig.opener.installed.clear();
    rig.links->handle({"kestrova://message/a%40b"});
    EXPECT_THAT(rig.journal.take(), IsEmpty());
    EXPECT_EQ(rig.shown(), "toast Can't open link");
    EXPECT_EQ(rig.feedback->anchor(), std::nullopt);
}

TEST(MessageLinksOpenFailure, MailRefusingTheURLIsToldOnTheMainQueue) {
    Links rig;
    rig.links->handle({"kestrova://message/a%40b", "kestrova://message/c%40d"});
    ASSERT_EQ(rig.opener.completions.size(), 2U);
    // An empty result means Mail took the first URL; the text given for the second is a refusal.
    // The refusal shows nothing until runFor(0) gives the main queue its turn, so the toast isn't
    // made inside the completion.
    rig.opener.completions[0](std::nullopt);
    rig.opener.completions[1]("refused");
    EXPECT_EQ(rig.shown(), "nothing");
    rig.runFor(0);
    EXPECT_EQ(rig.shown(), "toast Can't open message");
}

struct CopyCase {
    std::string name;
    MessageSelectionRead selection;
    std::string pasteboard;
    std::string shown;
};

class MessageLinksCopy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(MessageLinksCopy, PutsTheLinksOnThePasteboardOnlyOnSuccess) {
    Links rig;
    // Text put there beforehand shows that a failed copy leaves the pasteboard as it was, rather
    // than clearing it.
    rig.pasteboard.text = "held before";
    rig.source->selection = GetParam().selection;
    rig.links->copyLinks(nullptr);
    // The read is under way once copyLinks returns and ends in the main queue's next turn, so
    // isReading has to be checked on both sides of runFor(0).
    EXPECT_TRUE(rig.links->isReading());
    rig.runFor(0);
    EXPECT_FALSE(rig.links->isReading());
    EXPECT_EQ(rig.pasteboard.text, GetParam().pasteboard);
    EXPECT_EQ(rig.shown(), GetParam().shown);
    EXPECT_EQ(rig.feedback->anchor(), std::nullopt);
}

// The number after the messages decides how many links come out. Two messages with the number 2
// give two links joined by a line break; two messages with the number 1 are one conversation row,
// so only the newer, dated 200 against 100, is copied.
INSTANTIATE_TEST_SUITE_P(
    Selections, MessageLinksCopy,
    ::testing::Values(
        CopyCase{"OneMessage",
                 {MessageIDRead::messages({{"<a@b>"}}), 1},
                 "kestrova://message/a%40b",
                 "toast Copied link"},
        CopyCase{"SeveralMessages",
                 {MessageIDRead::messages({{"<a@b>"}, {"<c@d>"}}), 2},
                 "kestrova://message/a%40b\nkestrova://message/c%40d",
                 "toast Copied 2 links"},
        CopyCase{"OneConversationRowGivesItsNewestMessage",
                 {MessageIDRead::messages({{"<old@b>", 100.0}, {"<new@b>", 200.0}}), 1},
                 "kestrova://message/new%40b",
                 "toast Copied link"},
        CopyCase{"AutomationDenied",
                 {MessageIDRead::automationDenied(), std::nullopt},
                 "held before",
                 "toast Allow Kestrova to control Mail in System Settings › Privacy & Security › Automation"},
        CopyCase{"MailNotRunning",
                 {MessageIDRead::mailNotRunning(), std::nullopt},
                 "held before",
                 "toast Open Mail first"},
        CopyCase{"NothingSelected",
                 {MessageIDRead::messages({}), 0},
                 "held before",
                 "toast Select a message first"},
        CopyCase{
            "ScriptFailed", {MessageIDRead::failed(), std::nullopt}, "held before", "toast Can't copy link"}),
    [](const auto& info) { return info.param.name; });

TEST(MessageLinksCopyTwice, TheSecondRequestIsRefusedAtOnceAndOnlyTheFirstIsWritten) {
    Links rig;
    rig.source->selection = {MessageIDRead::messages({{"<a@b>"}}), 1};
    Lines heard;
    // An empty copy stands for a refused request and is recorded as "nothing"; otherwise the text
    // the caller would show is recorded.
    const auto hear = [&heard](std::optional<MessageLinkCopy> copy) {
        heard.push_back(copy ? copy->toast().text : "nothing");
    };
    rig.links->copyLinks(hear);
    rig.links->copyLinks(hear);
    // The refusal reaches the second caller before the scheduler runs, so it is heard ahead of the
    // first caller's result.
    EXPECT_THAT(heard, ElementsAre("nothing"));
    rig.scheduler.runUntilIdle();
    EXPECT_THAT(heard, ElementsAre("nothing", "Copied link"));
    EXPECT_EQ(rig.source->reads, 1);
    EXPECT_THAT(rig.journal.take(), ElementsAre("pasteboard kestrova://message/a%40b"));
    // With a completion the caller reports the result.
    EXPECT_EQ(rig.shown(), "nothing");
}

// With no completion to call, the refused request must leave no trace: one read and one write to
// the pasteboard remain.
TEST(MessageLinksCopyTwice, ARequestWithoutCompletionWhileReadingDoesNothing) {
    Links rig;
    rig.source->selection = {MessageIDRead::messages({{"<a@b>"}}), 1};
    rig.links->copyLinks(nullptr);
    rig.links->copyLinks(nullptr);
    rig.scheduler.runUntilIdle();
    EXPECT_EQ(rig.source->reads, 1);
    EXPECT_THAT(rig.journal.take(), ElementsAre("pasteboard kestrova://message/a%40b"));
}

} // namespace
} // namespace kestrova
