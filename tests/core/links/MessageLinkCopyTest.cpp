/*
 * Pins the two outcomes of a link copy: a success carries a count and no failure, a failure
 * carries a CommandFailure and no count, and both can be shown as a toast.
 */
#include "core/links/MessageLinkCopy.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

TEST(MessageLinkCopy, ReportsACopyAsSuccess) {
    const MessageLinkCopy copy = MessageLinkCopy::copy("kestrova://message/a\nkestrova://message/b", 2);
    EXPECT_TRUE(copy.succeeded());
    EXPECT_EQ(copy.copiedCount(), 2);
    EXPECT_EQ(copy.failure(), std::nullopt);
    EXPECT_EQ(copy.toast(), (Toast{"Copied 2 links", std::nullopt, false, false}));
}

TEST(MessageLinkCopy, ReportsAFailureWithItsOwnToastOrTheCommandsText) {
    const struct {
        std::optional<FailureToast> toast;
        std::string text;
    } cases[] = {
        {std::nullopt, "Can't copy link"},
        {FailureToast::selectMessageFirst(), "Select a message first"},
        {FailureToast::openMailFirst(), "Open Mail first"},
    };
    // With no toast of its own, the failure still holds an absent toast; the text "Can't copy
    // link" comes in only when toast() builds the message.
    for (const auto& testCase : cases) {
        const MessageLinkCopy copy = MessageLinkCopy::failed(testCase.toast);
        EXPECT_FALSE(copy.succeeded());
        EXPECT_EQ(copy.copiedCount(), std::nullopt);
        EXPECT_EQ(copy.failure(),
                  (CommandFailure{FailureReason::linkNotCopied, std::nullopt, false, testCase.toast}));
        EXPECT_EQ(copy.toast(), (Toast{testCase.text, std::nullopt, false, true}));
    }
}

} // namespace
} // namespace kestrova
