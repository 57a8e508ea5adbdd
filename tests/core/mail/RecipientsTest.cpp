/*
 * Checks how the text of address fields and their tokens becomes a set of folded names, and how a
 * sender is then looked up in that set. Field text is split at separators, while a token is one
 * unit whose commas do not split it; either can yield both a name and the address in its angle
 * brackets. Each case builds its own Recipients, so none depends on another.
 */
#include "core/mail/Recipients.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

TEST(Recipients, ReadNamesAndAddressesFromTheFieldsAndTheirTokens) {
    const struct {
        const char* name;
        std::vector<std::string> fields;
        std::vector<std::string> tokens;
        // As a set, this ignores order and repeats. Pieces that fold to nothing, such as empty
        // quotes, must leave no entry.
        std::set<std::string> names;
    } cases[] = {
        {"a name and an address, then a name", {"Ann Lee <al>, Bob"}, {}, {"al", "ann lee", "bob"}},
        {"quoted name", {"\"Ann Lee\" <al>"}, {}, {"al", "ann lee"}},
        {"curly quotes and spaces", {"\u201C Ann \u201D ; \u2018bob\u2019"}, {}, {"ann", "bob"}},
        {"no greater-than sign", {"<al"}, {}, {"<al"}},
        {"every separator",
         {"a,b;c\nd\re\u2028f\u2029g\u0085h\u000Bi\u000Cj"},
         {},
         {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}},
        {"tokens stand in the field's text", {"Ann\uFFFCBob"}, {}, {"ann", "bob"}},
        {"tokens are read whole", {}, {"Ann Lee <al>", "cat, dog"}, {"al", "ann lee", "cat, dog"}},
        {"To then Cc", {"ann", "BOB"}, {}, {"ann", "bob"}},
        {"only quotes and marks", {"\"\" , \u200F , ' '"}, {" \"\" "}, {}},
        {"an empty address", {"Ann <>"}, {}, {"ann"}},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(Recipients(testCase.fields, testCase.tokens).names, testCase.names) << testCase.name;
    }
}

// Both sides are folded before they are compared, so quotes, case, doubled blanks and the two
// encodings of é do not matter. The comparison is on the whole name: a field with "Ann" does not
// contain "Ann Lee". A sender that folds to nothing is not contained, even if the field holds the
// same empty quotes.
TEST(Recipients, ContainASenderByItsWholeFoldedName) {
    const struct {
        const char* sender;
        std::vector<std::string> fields;
        std::vector<std::string> tokens;
        bool contains;
    } cases[] = {
        {"Ann Lee", {}, {"Ann Lee"}, true},
        {"Ann Lee", {"ann lee <al>"}, {}, true},
        {"Ann Lee", {"Ann"}, {}, false},
        {"  \"ANN  LEE\" ", {"ann lee"}, {}, true},
        {"Ren\u00E9", {"Rene\u0301 <r>"}, {}, true},
        {"\"\"", {"\"\""}, {}, false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(Recipients(testCase.fields, testCase.tokens).contains(testCase.sender), testCase.contains)
            << testCase.sender;
    }
}

} // namespace
} // namespace kestrova
