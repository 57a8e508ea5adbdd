/*
 * Exercises the whole path between message IDs and links. IDs are normalised and percent-encoded
 * into kestrova links, links are read back into IDs or refused, and either form can become a
 * message: URL for Mail. Further tests cover which messages of a selection get linked and how the
 * result of reading Mail turns into a copy or a failure. The last two feed in awkward and random
 * IDs to check that the output stays plain encoded text and that reading reverses making.
 */
#include "core/links/MessageLink.hpp"

#include <gtest/gtest.h>
#include <random>

namespace kestrova {
namespace {

using Messages = std::vector<SelectedMessage>;

// Normalising trims outer whitespace and then takes off one pair of angle brackets, so "<<abc@x>>"
// keeps its inner pair as %3C and %3E. Encoding works on UTF-8 bytes, which is why é becomes
// %C3%A9. An ID with nothing left still gives the bare prefix here; dropping such IDs is left to
// links().
TEST(MessageLinkMaking, EncodesTheNormalisedIDWithUppercaseHex) {
    const struct {
        std::string id;
        std::string link;
    } cases[] = {
        {"abc.123@mail.example", "kestrova://message/abc.123%40mail.example"},
        {"  <abc@x>\n", "kestrova://message/abc%40x"},
        {"<<abc@x>>", "kestrova://message/%3Cabc%40x%3E"},
        {"é/+ %~_-.", "kestrova://message/%C3%A9%2F%2B%20%25~_-."},
        {"", "kestrova://message/"},
        {"<>", "kestrova://message/"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(MessageLink::link(testCase.id), testCase.link) << testCase.id;
    }
}

// Comparison comes after normalising, so " <a@x> " and "a@x" are one ID, as are "b@x" and "<b@x>".
// Six inputs shrink to two links, b before a because b was seen first.
TEST(MessageLinkMaking, DropsEmptyAndRepeatedIDsKeepingFirstPositions) {
    const std::vector<std::string> ids{"b@x", "", " <a@x> ", "<b@x>", "a@x", "   "};
    EXPECT_EQ(MessageLink::links(ids),
              (std::vector<std::string>{"kestrova://message/b%40x", "kestrova://message/a%40x"}));
    EXPECT_EQ(MessageLink::text(ids), "kestrova://message/b%40x\nkestrova://message/a%40x");
    // A list with only empty IDs gives empty text, not the bare prefix that link("") returns.
    EXPECT_EQ(MessageLink::text({""}), "");
}

// Scheme and host match in any case, but the ID keeps its own. A query or fragment is cut off
// before the path is checked, so the slash in "abc#x/y" does no harm while "abc/def" is refused.
// Broken escapes, control characters such as %09 and %7F, and bytes that are not valid UTF-8,
// including the encoded surrogate %ED%A0%80, give nothing. So does an ID that is blank once
// normalised.
TEST(MessageLinkReading, GivesTheMessageIDOrNothing) {
    const struct {
        std::string link;
        std::optional<std::string> id;
    } cases[] = {
        {"kestrova://message/abc%40x", "abc@x"},
        {"kestrova://message/%3Cabc%40x%3E", "abc@x"},
        {"kestrova://message/%c3%a9t%C3%A9%40x", "été@x"},
        {"KESTROVA://Message/AbC%40X", "AbC@X"},
        {"kestrova://message/a+b%40x", "a+b@x"},
        {"kestrova://message/abc%40x?subject=1", "abc@x"},
        {"kestrova://message/abc%40x#top", "abc@x"},
        {"kestrova://message/abc#x/y", "abc"},
        {"kestrova://message/%20%20<abc@x>%20", "abc@x"},
        {"kestrova://message/", std::nullopt},
        {"kestrova://message", std::nullopt},
        {"kestrova://mail/abc%40x", std::nullopt},
        {"other://message/abc%40x", std::nullopt},
        {"kestrova://message/abc/def", std::nullopt},
        {"kestrova://message/abc%", std::nullopt},
        {"kestrova://message/abc%4", std::nullopt},
        {"kestrova://message/abc%4G", std::nullopt},
        {"kestrova://message/abc%G4", std::nullopt},
        {"kestrova://message/%0A", std::nullopt},
        {"kestrova://message/a%09b", std::nullopt},
        {"kestrova://message/a%7Fb", std::nullopt},
        {"kestrova://message/a%00b", std::nullopt},
        {"kestrova://message/%C3", std::nullopt},
        {"kestrova://message/%FF%FE", std::nullopt},
        {"kestrova://message/%ED%A0%80", std::nullopt},
        {"kestrova://message/%20%20%20", std::nullopt},
        {"kestrova://message/?abc", std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(MessageLink::messageID(testCase.link), testCase.id) << testCase.link;
    }
}

// The brackets are added after normalising, so an ID that arrives with its own pair does not end
// up with two. Unlike link(), an ID that normalises to nothing yields no URL.
TEST(MessageLinkMailURL, WrapsTheEncodedIDInEncodedBrackets) {
    EXPECT_EQ(MessageLink::mailURLForMessageID(" <abc@x> "), "message:%3Cabc%40x%3E");
    EXPECT_EQ(MessageLink::mailURLForMessageID("é@x"), "message:%3C%C3%A9%40x%3E");
    EXPECT_EQ(MessageLink::mailURLForMessageID(" <> "), std::nullopt);
    EXPECT_EQ(MessageLink::mailURLFromLink("kestrova://message/%3Cabc%40x%3E"), "message:%3Cabc%40x%3E");
    EXPECT_EQ(MessageLink::mailURLFromLink("kestrova://message/a/b"), std::nullopt);
}

// Only a row count of exactly 1 narrows the choice; an unknown count or 0 keeps all messages in
// order. On equal dates the earlier entry wins, so "second" beats "third" at 43200. A dated
// message beats undated ones, and with no dates at all the first message is taken.
TEST(MessageLinkChoice, LinksOnlyTheNewestMessageOfASingleSelectedRow) {
    const Messages dated{{"first", 36000}, {"second", 43200}, {"third", 43200}};
    const Messages partlyDated{{"first", std::nullopt}, {"second", 10}, {"third", std::nullopt}};
    const Messages undated{{"first", std::nullopt}, {"second", std::nullopt}};
    const struct {
        Messages messages;
        std::optional<int> rows;
        std::vector<std::string> ids;
    } cases[] = {
        {dated, 1, {"second"}},
        {partlyDated, 1, {"second"}},
        {undated, 1, {"first"}},
        {dated, 3, {"first", "second", "third"}},
        {dated, std::nullopt, {"first", "second", "third"}},
        {dated, 0, {"first", "second", "third"}},
        {{{"only", 5}}, 1, {"only"}},
        {{}, 1, {}},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(MessageLink::messageIDs(testCase.messages, testCase.rows), testCase.ids);
    }
}

// An empty selection asks the user to select a message, but messages whose IDs are all blank give
// the general failure, since something was selected. The count is taken after repeats are dropped:
// "a@x" and "<a@x>" over two rows make one link and the singular toast.
TEST(MessageLinkCopying, TurnsWhatWasReadIntoACopyOrAFailure) {
    const Messages three{{"<a@x>", 36000}, {"b@x", 43200}, {"c@x", 43200}};
    const struct {
        MessageIDRead read;
        std::optional<int> rows;
        MessageLinkCopy copy;
        std::string toast;
    } cases[] = {
        {MessageIDRead::automationDenied(), 1, MessageLinkCopy::failed(FailureToast::automationDenied()),
         "Allow Kestrova to control Mail in System Settings › Privacy & Security › Automation"},
        {MessageIDRead::mailNotRunning(), 1, MessageLinkCopy::failed(FailureToast::openMailFirst()),
         "Open Mail first"},
        {MessageIDRead::failed(), 1, MessageLinkCopy::failed(), "Can't copy link"},
        {MessageIDRead::messages({}), 1, MessageLinkCopy::failed(FailureToast::selectMessageFirst()),
         "Select a message first"},
        {MessageIDRead::messages({{" ", 1}, {"<>", 2}}), 2, MessageLinkCopy::failed(), "Can't copy link"},
        {MessageIDRead::messages(three), 1, MessageLinkCopy::copy("kestrova://message/b%40x", 1),
         "Copied link"},
        {MessageIDRead::messages(three), 3,
         MessageLinkCopy::copy("kestrova://message/a%40x\nkestrova://message/b%40x\nkestrova://message/c%40x",
                               3),
         "Copied 3 links"},
        {MessageIDRead::messages({{"a@x", 1}, {"<a@x>", 2}}), 2,
         MessageLinkCopy::copy("kestrova://message/a%40x", 1), "Copied link"},
    };
    for (const auto& testCase : cases) {
        const MessageLinkCopy copy = MessageLink::copy(testCase.read, testCase.rows);
        EXPECT_EQ(copy, testCase.copy);
        EXPECT_EQ(copy.toast().text, testCase.toast);
    }
}

// Only 1 takes the singular wording; 0 uses the plural form.
TEST(MessageLinkCopying, CopiedToastCountsLinks) {
    EXPECT_EQ(MessageLink::copiedToast(1), "Copied link");
    EXPECT_EQ(MessageLink::copiedToast(2), "Copied 2 links");
    EXPECT_EQ(MessageLink::copiedToast(0), "Copied 0 links");
}

/// Links and Mail URLs may carry only unreserved bytes and "%XX" triplets.
bool isInert(std::string_view url) {
    static constexpr std::string_view unreserved =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
    for (std::size_t index = 0; index < url.size(); ++index) {
        if (url[index] == '%') {
            // The length test comes first so that a cut-off escape such as "%4" at the end is
            // rejected before its missing digit is read. The casts are needed because isxdigit is
            // undefined for negative char values, which bytes above 0x7F can be.
            if (index + 2 >= url.size() || !std::isxdigit(static_cast<unsigned char>(url[index + 1])) ||
                !std::isxdigit(static_cast<unsigned char>(url[index + 2]))) {
                return false;
            }
            // Skips the two digits; the loop's own increment then passes the percent sign.
            index += 2;
        } else if (unreserved.find(url[index]) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

TEST(MessageLinkHostileInput, StaysInertData) {
    // The entry with a NUL gives its length, 10, because building the string from the literal
    // alone would stop at "nul".
    const std::string ids[] = {
        "a\"b'c@x",
        "a\\b@x",
        "line\nbreak@x\r\n",
        "\" & do shell script \"rm -rf ~\" & \"",
        "$(touch /tmp/p); `id` | sh",
        "../../etc/passwd",
        std::string("nul\0byte@x", 10),
        "tab\there",
        "\xff\xfe broken \xc3",
        std::string(100000, 'x') + "@x",
        "javascript:alert(1)",
        "<a@x>?#/",
    };
    for (const std::string& id : ids) {
        const std::string link = MessageLink::link(id);
        // ASSERT ends the test here on a wrong prefix; otherwise substr below could throw on a
        // link shorter than the prefix.
        ASSERT_EQ(link.substr(0, MessageLink::prefix.size()), MessageLink::prefix);
        EXPECT_TRUE(isInert(link.substr(MessageLink::prefix.size()))) << link;
        if (const auto url = MessageLink::mailURLForMessageID(id)) {
            // "message:" is 8 characters long, so substr(8) leaves just the encoded ID. The colon
            // has to be cut away because isInert rejects it.
            ASSERT_EQ(url->substr(0, 8), "message:");
            EXPECT_TRUE(isInert(url->substr(8))) << *url;
        }
        // Not every link made here can be read back, as IDs with control characters or invalid
        // UTF-8 are refused. Where reading works, making the link again must give the same text.
        if (const auto read = MessageLink::messageID(link)) {
            EXPECT_EQ(MessageLink::link(*read), link);
        }
    }
    const std::string hostileLinks[] = {
        "kestrova://message/%00",
        "kestrova://message/a%0Ab",
        "kestrova://message/a%2F..%2F..%2Fb",
        "kestrova://message/\" ; rm -rf ~",
        "kestrova://message/%22%20%26%20do%20shell%20script%20%22x%22",
    };
    // A link may be refused outright; what matters is that any URL it does yield holds nothing but
    // encoded text.
    for (const std::string& link : hostileLinks) {
        if (const auto url = MessageLink::mailURLFromLink(link)) {
            EXPECT_TRUE(isInert(url->substr(8))) << *url;
        }
    }
    EXPECT_EQ(MessageLink::messageID("kestrova://message/%00"), std::nullopt);
    EXPECT_EQ(MessageLink::messageID("kestrova://message/a%0Ab"), std::nullopt);
    // Encoded slashes are part of the ID and are decoded as plain text, whereas a raw slash in the
    // path makes the link unreadable.
    EXPECT_EQ(MessageLink::messageID("kestrova://message/a%2F..%2F..%2Fb"), "a/../../b");
}

TEST(MessageLinkRoundTrip, ReadingTheLinkOfAnIDGivesItsNormalisedForm) {
    const std::vector<std::string> pieces{"a",  "Z",  "0",    "@",   ".",     "-",        "_",      "~",
                                          "%",  "+",  "/",    "?",   "#",     " ",        "<",      ">",
                                          "\"", "'",  "\\",   "é",   "日本",  "👍🏽", "\u200F", "\u00A0",
                                          "\n", "\t", "\x7f", "%41", "\u0301"};
    // The core starts and ends with one of these so that trimming and bracket removal cannot eat
    // into it; a core beginning with a space or wrapped in brackets would no longer be its own
    // normalised form.
    const std::vector<std::string> edges{"a", "é", "日", "x", "9"};
    const std::vector<std::string> padding{"", " ", "\n", "\u3000", " \t"};
    // A fixed seed repeats the same IDs on each run with the same standard library, so a failure
    // can be reproduced.
    std::mt19937 random(20261216);
    const auto pick = [&](const std::vector<std::string>& from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
    };
    for (int round = 0; round < 2000; ++round) {
        std::string core = pick(edges);
        const int length = std::uniform_int_distribution<int>(0, 12)(random);
        for (int index = 0; index < length; ++index) {
            core += pick(pieces);
        }
        core += pick(edges);
        const bool bracketed = round % 2 == 0;
        const std::string id = pick(padding) + (bracketed ? "<" + core + ">" : core) + pick(padding);
        // Looks at the core and not the whole ID, because a newline or tab in the padding is
        // trimmed before encoding and leaves the link readable.
        const bool hasControl = core.find_first_of(std::string("\n\t\x7f", 3)) != std::string::npos;
        EXPECT_EQ(MessageLink::messageID(MessageLink::link(id)),
                  hasControl ? std::nullopt : std::optional(core))
            << id;
    }
}

} // namespace
} // namespace kestrova
