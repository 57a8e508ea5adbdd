/*
 * Checks the folding of subjects and the ordered list of prefixes that decides whether a subject
 * is a reply or forward and what remains without them. Folding is applied to prefixes and subjects
 * alike and keeps case; matching then ignores it. The list can be built from two given prefixes,
 * from Mail's string table or from the fallback, and the standard English prefixes are in it each
 * time.
 */
#include "core/mail/SubjectPrefixes.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

TEST(SubjectPrefixesFold, DropsBidiMarksAndCollapsesWhiteSpace) {
    const struct {
        std::string subject;
        std::string folded;
    } cases[] = {
        {"  Re:\u200F  Lunch\n", "Re: Lunch"},
        {"RE:\tLunch", "RE: Lunch"},
        {"a \u200F b", "a b"},            // a mark inside a run of white space does not split it
        {"a\u200Eb\u2066c\u061C", "abc"}, // marks go wherever they stand
        {"a\u00A0\u2003\u2028b", "a b"},  // every kind of white space, line breaks included
        {"Lunch \u202B", "Lunch"},
        {"", ""},
        {" \u200E\t\r\n\u200F ", ""},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(SubjectPrefixes::fold(testCase.subject), testCase.folded) << testCase.subject;
    }
}

TEST(SubjectPrefixes, PutsMailsPrefixesBeforeTheStandardOnes) {
    // The order is part of the expectation. Given "Re:" twice, the second is dropped and "Fwd:"
    // and "Fw:" follow; a prefix that folds to nothing is left out, so blank input leaves just the
    // three standard ones.
    const struct {
        std::string reply;
        std::string forward;
        std::vector<std::string> prefixes;
    } cases[] = {
        {"Re:", "Fwd:", {"Re:", "Fwd:", "Fw:"}},
        {"Re:", "Re:", {"Re:", "Fwd:", "Fw:"}},
        {"re:", "Fwd:", {"re:", "Fwd:", "Re:", "Fw:"}}, // duplicates are dropped case-sensitively
        {" AW:\u200F ", "WG:", {"AW:", "WG:", "Re:", "Fwd:", "Fw:"}},
        {" \u200F", "", {"Re:", "Fwd:", "Fw:"}},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(SubjectPrefixes(testCase.reply, testCase.forward).prefixes, testCase.prefixes)
            << testCase.reply << " " << testCase.forward;
    }
}

TEST(SubjectPrefixes, ComeFromMailsStringsOnlyWhenBothPrefixesAreThere) {
    const auto strings = [](std::map<MailString, std::string> values) {
        return MailStrings{"de", values, {}};
    };
    const struct {
        std::string name;
        MailStrings strings;
        // Absent when either prefix is missing or folds to nothing. This is stricter than the
        // constructor, which drops a blank prefix and carries on with the rest.
        std::optional<SubjectPrefixes> prefixes;
    } cases[] = {
        {"both", strings({{MailString::replyPrefix, "AW:"}, {MailString::forwardPrefix, "WG:"}}),
         SubjectPrefixes("AW:", "WG:")},
        {"English", strings({{MailString::replyPrefix, "Re:"}, {MailString::forwardPrefix, "Fwd:"}}),
         SubjectPrefixes::fallback()},
        {"no forward prefix", strings({{MailString::replyPrefix, "AW:"}}), std::nullopt},
        {"no reply prefix", strings({{MailString::forwardPrefix, "WG:"}}), std::nullopt},
        {"a prefix of white space and marks",
         strings({{MailString::replyPrefix, " \u200F"}, {MailString::forwardPrefix, "WG:"}}), std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(SubjectPrefixes::fromMailStrings(testCase.strings), testCase.prefixes) << testCase.name;
    }
    EXPECT_EQ(SubjectPrefixes::fallback().prefixes, (std::vector<std::string>{"Re:", "Fwd:", "Fw:"}));
}

TEST(SubjectPrefixes, FindAndStripPrefixesWhateverTheirCaseButNoOtherForms) {
    // The list also holds the standard prefixes, which is why "Re:" and "Fwd:" are recognised
    // below next to "AW:" and "WG:".
    const SubjectPrefixes german("AW:", "WG:");
    // Stripping repeats from the front until no prefix is left: "Fwd: RE:  Re:Lunch" loses three
    // in turn. It stops at the first other word, so "Lunch: Re: soon" stays whole. The colon
    // belongs to the prefix, which rules out "Re x" and "Reply: x".
    const struct {
        std::optional<std::string> subject;
        bool hasPrefix;
        std::string stripped;
    } cases[] = {
        {"Re: Lunch", true, "Lunch"},
        {"RE: x", true, "x"},
        {"re: x", true, "x"},
        {"Re:x", true, "x"},
        {"  \u200FAW:  Lunch ", true, "Lunch"},
        {"Fwd: RE:  Re:Lunch", true, "Lunch"},
        {"re:re:  Lunch", true, "Lunch"},
        {"wg: aw: Mittag", true, "Mittag"},
        {"Re[2]: x", false, "Re[2]: x"},
        {"Re x", false, "Re x"},
        {"Reply: x", false, "Reply: x"},
        {"Lunch: Re: soon", false, "Lunch: Re: soon"},
        {"Re:", true, ""},
        {"R", false, "R"},
        {"", false, ""},
        {std::nullopt, false, ""},
    };
    for (const auto& testCase : cases) {
        const std::string subject = testCase.subject.value_or("(none)");
        EXPECT_EQ(german.hasPrefix(testCase.subject), testCase.hasPrefix) << subject;
        // Only hasPrefix accepts an absent subject; strip needs a real string, so that case is
        // left out here.
        if (testCase.subject) {
            EXPECT_EQ(german.strip(*testCase.subject), testCase.stripped) << subject;
        }
    }
}

} // namespace
} // namespace kestrova
