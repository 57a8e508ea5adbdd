#include "core/commands/UnsubscribeBlock.hpp"

#include <gtest/gtest.h>

namespace kestrova::UnsubscribeBlock {
namespace {

const Sender digest("News@Digest.example", "Weekly Digest");

SenderResult result(UnsubscribeOutcome unsubscribe, BlockOutcome block, const Sender& sender = digest) {
    return SenderResult{sender, unsubscribe, block};
}

TEST(UnsubscribeBlockSender, LowercasesTheAddressAndNamesByNameFirst) {
    EXPECT_EQ(digest.address, "news@digest.example");
    EXPECT_EQ(digest.displayName(), "Weekly Digest");
    EXPECT_EQ(Sender("Ann@Example.com", std::nullopt).displayName(), "ann@example.com");
}

TEST(UnsubscribeBlockToast, TellsWhatHappenedToOneSender) {
    using enum UnsubscribeOutcome;
    const BlockOutcome blocked = BlockOutcome::blocked;
    const BlockOutcome blockFailed = BlockOutcome::failed;
    const struct {
        UnsubscribeOutcome unsubscribe;
        BlockOutcome block;
        std::string nothingArchived;
        std::string threeArchived;
    } cases[] = {
        {unsubscribed, blocked, "Unsubscribed and blocked Weekly Digest",
         "Unsubscribed, blocked and archived 3 from Weekly Digest"},
        {unsubscribed, blockFailed, "Unsubscribed from Weekly Digest · couldn't block",
         "Unsubscribed and archived 3 from Weekly Digest · couldn't block"},
        {noLink, blocked, "No unsubscribe link: blocked Weekly Digest",
         "No unsubscribe link: blocked and archived 3 from Weekly Digest"},
        {noLink, blockFailed, "No unsubscribe link: nothing done for Weekly Digest · couldn't block",
         "No unsubscribe link: archived 3 from Weekly Digest · couldn't block"},
        {failed, blocked, "Blocked Weekly Digest · couldn't unsubscribe",
         "Blocked and archived 3 from Weekly Digest · couldn't unsubscribe"},
        {failed, blockFailed, "Nothing done for Weekly Digest · couldn't unsubscribe or block",
         "Archived 3 from Weekly Digest · couldn't unsubscribe or block"},
    };
    for (const auto& testCase : cases) {
        const SenderResult one = result(testCase.unsubscribe, testCase.block);
        EXPECT_EQ(oneToast(one, 0), testCase.nothingArchived);
        EXPECT_EQ(oneToast(one, 3), testCase.threeArchived);
        EXPECT_EQ(toast(Report{{one}, 0}, false), testCase.nothingArchived);
        EXPECT_EQ(toast(Report{{one}, 3}, false), testCase.threeArchived);
        EXPECT_EQ(toast(Report{{one}, 3}, true), testCase.nothingArchived + " · couldn't archive");
    }
}

TEST(UnsubscribeBlockToast, CountsOutcomesOverSeveralSenders) {
    const Sender ann("ann@example.com", std::nullopt);
    const std::vector<SenderResult> results{
        result(UnsubscribeOutcome::unsubscribed, BlockOutcome::blocked),
        result(UnsubscribeOutcome::unsubscribed, BlockOutcome::blocked, ann),
        result(UnsubscribeOutcome::failed, BlockOutcome::blocked, ann),
    };
    const struct {
        std::vector<SenderResult> results;
        int archived;
        bool archiveFailed;
        std::string toast;
    } cases[] = {
        {results, 12, false, "3 senders: unsubscribed 2, blocked 3, archived 12 · couldn't unsubscribe 1"},
        {results, 12, true,
         "3 senders: unsubscribed 2, blocked 3 · couldn't unsubscribe 1 · couldn't archive"},
        {{result(UnsubscribeOutcome::noLink, BlockOutcome::failed),
          result(UnsubscribeOutcome::noLink, BlockOutcome::failed)},
         0,
         false,
         "2 senders: nothing done · couldn't block 2"},
        {{}, 0, false, "0 senders: nothing done"},
        {{}, 4, false, "0 senders: archived 4"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(toast(Report{testCase.results, testCase.archived}, testCase.archiveFailed), testCase.toast);
    }
    EXPECT_EQ(severalToast(results, 0), "3 senders: unsubscribed 2, blocked 3 · couldn't unsubscribe 1");
}

TEST(UnsubscribeBlockFailure, GivesEachCaseItsText) {
    const Report report{{result(UnsubscribeOutcome::unsubscribed, BlockOutcome::blocked)}, 5};
    const struct {
        Failure failure;
        std::string text;
    } cases[] = {
        {TooManySenders{11}, "11 senders selected: Unsubscribe & Block takes at most 10"},
        {NotArchived{report}, "Unsubscribed and blocked Weekly Digest · couldn't archive"},
        {OnlyOwnMessages{}, "These messages are yours"},
        {MailAsked{}, "Mail is asking something: answer it in Mail"},
        {NothingDone{}, "Can't unsubscribe and block"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(text(testCase.failure), testCase.text);
    }
    EXPECT_EQ(senderCap, 10);
}

} // namespace
} // namespace kestrova::UnsubscribeBlock
