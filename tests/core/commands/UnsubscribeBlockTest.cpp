/*
 * Checks the text handling and decisions behind unsubscribing from mail senders and blocking them.
 * Sender texts are parsed into a lowercased address and an optional name, then grouped by address
 * or matched against row labels and selections. Further tests cover the questions put to the user,
 * the recognition of Mail's own menu items, alerts and buttons by their localized strings, and the
 * closing toast or failure text. The toast tests build their outcomes with result(), whose default
 * sender is digest, so "Weekly Digest" in an expected text comes from there.
 */
#include "core/commands/UnsubscribeBlock.hpp"

#include <gtest/gtest.h>

namespace kestrova::UnsubscribeBlock {
namespace {

// Written in mixed case on purpose: the constructor lowercases the address, while the name keeps
// its case.
const Sender digest("News@Digest.example", "Weekly Digest");

SenderResult result(UnsubscribeOutcome unsubscribe, BlockOutcome block, const Sender& sender = digest) {
    return SenderResult{sender, unsubscribe, block};
}

TEST(UnsubscribeBlockSender, LowercasesTheAddressAndNamesByNameFirst) {
    EXPECT_EQ(digest.address, "news@digest.example");
    EXPECT_EQ(digest.displayName(), "Weekly Digest");
    EXPECT_EQ(Sender("Ann@Example.com", std::nullopt).displayName(), "ann@example.com");
}

TEST(UnsubscribeBlockParse, ReadsAddressAndName) {
    // The last opening bracket starts the address: "Ann <old@x> Bob <bob@x>" gives bob@x, and
    // everything before it, earlier brackets included, is the name. If that last bracket is never
    // closed the result is nullopt, with no return to an earlier complete pair, as "Ann <bob@x>
    // <ann@x" shows. Without brackets the whole text must be an address.
    const struct {
        std::string text;
        std::optional<Sender> sender;
    } cases[] = {
        {"Weekly Digest <News@Digest.Example>", Sender("news@digest.example", "Weekly Digest")},
        {"  \"Weekly Digest\" <news@digest.example>\n", Sender("news@digest.example", "Weekly Digest")},
        {"<ann@example.com>", Sender("ann@example.com", std::nullopt)},
        {"ann@example.com", Sender("ann@example.com", std::nullopt)},
        {"ANN@example.com <ann@Example.com>", Sender("ann@example.com", std::nullopt)},
        {"Ann <old@x> Bob <bob@x>", Sender("bob@x", "Ann <old@x> Bob")},
        {"Ann < ann@x >", Sender("ann@x", "Ann")},
        {"\" <ann@x>", Sender("ann@x", "\"")},
        {"\"\" <ann@x>", Sender("ann@x", std::nullopt)},
        {"\"\"\" <ann@x>", Sender("ann@x", "\"")},
        {"ann@localhost", Sender("ann@localhost", std::nullopt)},
        {"Ann <ann@x", std::nullopt},
        {"Ann <bob@x> <ann@x", std::nullopt},
        {"Ann", std::nullopt},
        {"", std::nullopt},
        {"Ann <>", std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(parse(testCase.text), testCase.sender) << testCase.text;
    }
}

// An address has one @ with text on both sides and holds no white space, angle bracket or double
// quote. The no-break space U+00A0 counts as white space. The host needs no dot, so "a@b" passes.
TEST(UnsubscribeBlockParse, AcceptsOnlyPlainAddresses) {
    const struct {
        std::string text;
        bool accepted;
    } cases[] = {
        {"a@b", true},      {"first.last+tag@mail.example.com", true},
        {"a@b@c", false},   {"@b", false},
        {"a@", false},      {"ab", false},
        {"a b@c", false},   {"a@b\tc", false},
        {"a<b@c", false},   {"a@b>c", false},
        {"\"a\"@b", false}, {"a@b\u00A0c", false},
        {"a@b\nc", false},  {"", false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(isAddress(testCase.text), testCase.accepted) << testCase.text;
    }
}

// Shell, AppleScript and SQL fragments, broken UTF-8, long runs of brackets and a NUL byte are
// treated as ordinary characters. Parse may refuse such a text, but an address it does return has
// to be a plain one.
TEST(UnsubscribeBlockParse, KeepsHostileSenderTextsAsData) {
    // The last text is built with an explicit length of 10, because a string made from the bare
    // literal would end at its NUL byte.
    const std::string texts[] = {
        "\"Evil\\\" & do shell script \\\"rm -rf ~\" <evil@x>",
        "Name <a\"b@x>",
        "Name <a b@x>",
        "Name\n<evil@x>\ntell application \"Finder\"",
        "$(reboot) <`id`@x>",
        "Robert'); DROP TABLE senders;-- <bobby@x>",
        "\xff\xfe <broken\xc3@x>",
        std::string(50000, '<') + "a@x" + std::string(50000, '>'),
        std::string("nul\0 <n@x>", 10),
    };
    for (const std::string& text : texts) {
        const auto sender = parse(text);
        // Refusing is a valid answer here, so only accepted senders are checked further.
        if (!sender) {
            continue;
        }
        EXPECT_TRUE(isAddress(sender->address)) << sender->address;
        // Looks for the forbidden characters directly as well, so that a mistake in isAddress
        // can't hide one made in parse.
        EXPECT_EQ(sender->address.find_first_of(" \t\n\r<>\""), std::string::npos) << sender->address;
    }
    // Text after the closing bracket is ignored, and the line feed before the opening one is
    // trimmed from the name.
    EXPECT_EQ(parse("Name\n<evil@x>\ntell application \"Finder\""), Sender("evil@x", "Name"));
    // Backticks and dollar signs aren't among the refused characters and come back unchanged,
    // neither removed nor escaped.
    EXPECT_EQ(parse("$(reboot) <`id`@x>"), Sender("`id`@x", "$(reboot)"));
}

// Messages 1 and 6 are the user's own and message 3 has no readable sender, so none of them forms
// a group. Messages 2 and 4 share an address apart from case and become one group, which keeps the
// name and the id of the first, 2. Groups follow the order in which their senders first appear, so
// the digest comes before ann.
TEST(UnsubscribeBlockGrouping, GroupsByAddressWithoutOwnMessages) {
    const std::vector<SelectedMessage> messages{
        {1, "Me <ME@home.example>"}, {2, "Digest <news@digest.example>"},
        {3, "not a sender"},         {4, "Other Name <NEWS@digest.example>"},
        {5, "ann@example.com"},      {6, "me@home.example"},
    };
    // The own address is given in another case than in the messages, so the comparison has to
    // ignore case.
    EXPECT_EQ(senders(messages, {"me@Home.Example"}),
              (std::vector<SenderGroup>{{Sender("news@digest.example", "Digest"), 2},
                                        {Sender("ann@example.com", std::nullopt), 5}}));
    EXPECT_EQ(senders({{1, "me@home.example"}}, {"ME@HOME.EXAMPLE"}), std::vector<SenderGroup>{});
}

// A label has to equal the whole name or the whole address, ignoring case, direction marks, outer
// blanks and a trailing ellipsis. "Ann" alone therefore doesn't name "Ann Lee". A label with
// nothing left after this stripping matches nobody, even when the sender's name is blank too;
// otherwise two empty texts would count as equal.
TEST(UnsubscribeBlockMatching, MatchesRowLabelsByNameThenAddress) {
    const Sender ann("ann@example.com", "Ann Lee");
    const struct {
        std::optional<std::string> label;
        Sender sender;
        bool names;
    } cases[] = {
        {"Ann Lee", ann, true},
        {"ANN LEE", ann, true},
        {"\u200EAnn Lee\u00A0…", ann, true},
        {"Ann@Example.com", ann, true},
        {"Ann", ann, false},
        {std::nullopt, ann, false},
        {" \u200F ", Sender("ann@example.com", " "), false},
        {"ann@example.com", Sender("ann@example.com", std::nullopt), true},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(rowNames(testCase.label, testCase.sender), testCase.names) << testCase.label.value_or("-");
    }
}

// One text that can't be parsed, or one sender outside the wanted set, makes the answer false. An
// empty selection and an empty wanted set also give false, although "every one is wanted" would
// hold trivially for no texts.
TEST(UnsubscribeBlockMatching, TellsWhetherTheSelectionHoldsOnlyTheWantedSenders) {
    // The mixed case shows that the wanted addresses are folded too, not only those read from the
    // texts.
    const std::set<std::string> wanted{"Ann@Example.com", "bob@x"};
    const struct {
        std::vector<std::string> texts;
        std::set<std::string> addresses;
        bool only;
    } cases[] = {
        {{"Ann <ann@example.com>", "BOB@x"}, wanted, true},
        {{"Ann <ann@example.com>", "carl@x"}, wanted, false},
        {{"Ann <ann@example.com>", "garbage"}, wanted, false},
        {{}, wanted, false},
        {{"bob@x"}, {}, false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(selectionIsOnly(testCase.texts, testCase.addresses), testCase.only);
    }
}

// The second argument of oneQuestion has a third state: nullopt means the check for earlier mail
// to the sender gave no answer, and the question says so instead of keeping quiet.
TEST(UnsubscribeBlockQuestions, AskAboutOneOrSeveralSenders) {
    EXPECT_EQ(oneQuestion(digest, std::nullopt),
              (Confirmation{"Block Weekly Digest?",
                            "Kestrova couldn’t check whether you’ve written to them. This also blocks their "
                            "calls and messages.",
                            "Block"}));
    EXPECT_EQ(oneQuestion(Sender("ann@x", std::nullopt), true).title, "Block ann@x?");
    EXPECT_EQ(oneQuestion(digest, true).message,
              "You’ve written to them. This also blocks their calls and messages.");
    // With nobody in the list of senders written to, the message leaves out the sentence about
    // calls and messages; naming a sender brings it in, as the next check shows.
    EXPECT_EQ(severalQuestion(3, {}),
              (Confirmation{"Unsubscribe and block 3 senders?",
                            "Kestrova unsubscribes where it can, blocks them and archives their mail in this "
                            "mailbox.",
                            "Unsubscribe & Block"}));
    EXPECT_EQ(severalQuestion(4, {digest}).message,
              "Kestrova unsubscribes where it can, blocks them and archives their mail in this mailbox. "
              "You’ve written to Weekly Digest. This also blocks their calls and messages.");
}

// The first two names are written out and the rest become a number: five senders give two names
// and "3 others". A remainder of one takes the singular, and a sender without a name appears by
// address.
TEST(UnsubscribeBlockQuestions, NamesAtMostTwoSenders) {
    const std::vector<Sender> all{Sender("a@x", "Ann"), Sender("b@x", std::nullopt), Sender("c@x", "Cy"),
                                  Sender("d@x", "Di"), Sender("e@x", "Ed")};
    // Copies the first count senders; count must not exceed the five in the list, or the end
    // iterator would run past it.
    const auto first = [&](std::size_t count) {
        return std::vector<Sender>(all.begin(), all.begin() + count);
    };
    EXPECT_EQ(names(first(1)), "Ann");
    EXPECT_EQ(names(first(2)), "Ann and b@x");
    EXPECT_EQ(names(first(3)), "Ann, b@x and 1 other");
    EXPECT_EQ(names(first(4)), "Ann, b@x and 2 others");
    EXPECT_EQ(names(first(5)), "Ann, b@x and 3 others");
}

// The last member holds further accepted texts for a key: the German "Abmelden" is recognised as
// the unsubscribe button beside the English title.
MailStrings englishStrings() {
    return MailStrings{"en",
                       {{MailString::blockSender, "Block Sender"},
                        {MailString::blockSenderNibTitle, "Block Contact"},
                        {MailString::unblockSender, "Unblock Sender"},
                        {MailString::unsubscribeAlertTitle, "Unsubscribe from this mailing list?"},
                        {MailString::unsubscribeICloudAlertTitle, "Unsubscribe using iCloud?"},
                        {MailString::unsubscribeButton, "Unsubscribe"}},
                       {{MailString::unsubscribeButton, {"Abmelden"}}}};
}

// Both the block title and the nib title count as block, and a trailing ellipsis is ignored.
// Without a title or without strings the answer is unknown.
TEST(UnsubscribeBlockRecognition, ReadsMailsBlockItem) {
    MailStrings ambiguous = englishStrings();
    // Gives block and unblock the same text. The title then can't tell the two actions apart, so
    // the item has to be unknown rather than the first match.
    ambiguous.values[MailString::unblockSender] = "Block Sender";
    const struct {
        std::optional<std::string> title;
        std::optional<MailStrings> strings;
        BlockItem item;
    } cases[] = {
        {"Block Sender", englishStrings(), BlockItem::block},
        {"Block Contact…", englishStrings(), BlockItem::block},
        {"Unblock Sender", englishStrings(), BlockItem::unblock},
        {"Block Sender", ambiguous, BlockItem::unknown},
        {"Delete", englishStrings(), BlockItem::unknown},
        {std::nullopt, englishStrings(), BlockItem::unknown},
        {"Block Sender", std::nullopt, BlockItem::unknown},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(blockItem(testCase.title, testCase.strings), testCase.item) << testCase.title.value_or("-");
    }
}

TEST(UnsubscribeBlockRecognition, FindsTheUnsubscribeAlertAndItsButton) {
    const MailStrings strings = englishStrings();
    // One matching text is enough, at whatever position: here the first is empty and the second is
    // the iCloud title.
    EXPECT_TRUE(isUnsubscribeAlert({"", "Unsubscribe using iCloud?"}, strings));
    EXPECT_TRUE(isUnsubscribeAlert({"Unsubscribe from this mailing list?"}, strings));
    EXPECT_FALSE(isUnsubscribeAlert({"Delete this message?"}, strings));
    EXPECT_FALSE(isUnsubscribeAlert({}, strings));

    // The index is the position in the full list, with untitled buttons counted, so {nullopt,
    // "Abmelden"} gives 1. Two matching buttons give nullopt, as none at all does, because the
    // choice would be a guess.
    const struct {
        std::vector<std::optional<std::string>> titles;
        std::optional<std::size_t> index;
    } cases[] = {
        {{"Cancel", "Unsubscribe"}, 1},
        {{std::nullopt, "Abmelden"}, 1},
        {{"Unsubscribe", "Abmelden"}, std::nullopt},
        {{"Cancel", "OK"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(unsubscribeButton(testCase.titles, strings), testCase.index);
    }
}

// One unsubscribed sender, one blocked sender or one archived message is enough. A missing link
// and a failure change nothing and don't count.
TEST(UnsubscribeBlockReport, CountsOnlyWhatChangedAnything) {
    EXPECT_FALSE((Report{{}, 0}).didAnything());
    EXPECT_FALSE((Report{{result(UnsubscribeOutcome::noLink, BlockOutcome::failed)}, 0}).didAnything());
    EXPECT_TRUE((Report{{result(UnsubscribeOutcome::noLink, BlockOutcome::failed)}, 1}).didAnything());
    EXPECT_TRUE((Report{{result(UnsubscribeOutcome::unsubscribed, BlockOutcome::failed)}, 0}).didAnything());
    EXPECT_TRUE((Report{{result(UnsubscribeOutcome::failed, BlockOutcome::blocked)}, 0}).didAnything());
}

// There is no comma before the final "and".
TEST(UnsubscribeBlockToast, ListsItems) {
    EXPECT_EQ(list({}), "");
    EXPECT_EQ(list({"a"}), "a");
    EXPECT_EQ(list({"a", "b"}), "a and b");
    EXPECT_EQ(list({"a", "b", "c"}), "a, b and c");
}

// All six pairs of outcomes, each with and without archived mail. What was done comes first and
// what failed follows after a dot. A missing link isn't reported as a failure but as an
// introduction, "No unsubscribe link:". An archived count of 0 leaves archiving out, and if
// nothing else succeeded the text says "nothing done".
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
        // With a single result toast gives the same text as oneToast.
        EXPECT_EQ(toast(Report{{one}, 0}, false), testCase.nothingArchived);
        EXPECT_EQ(toast(Report{{one}, 3}, false), testCase.threeArchived);
        // A failed archive hides the count: although the report says 3, the text is the one for
        // nothing archived with "couldn't archive" added.
        EXPECT_EQ(toast(Report{{one}, 3}, true), testCase.nothingArchived + " · couldn't archive");
    }
}

// The counts are per result, not per distinct address: ann appears twice and the text still says 3
// senders. A result without a link adds to neither the unsubscribed nor the failed count, so two
// such results whose block failed give only "couldn't block 2". Outcomes with a count of 0 are
// left out.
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

// The NotArchived case carries a report with 5 archived messages, yet its text names no number, in
// line with the toast for a failed archive.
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
    // Ties the limit to the text above, which names 10, and to 11 as the first refused number. A
    // new limit needs all three changed together.
    EXPECT_EQ(senderCap, 10);
}

} // namespace
} // namespace kestrova::UnsubscribeBlock
