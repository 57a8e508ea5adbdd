#include "engine/identity/MacIdentity.hpp"

#include "platform/defaults/InMemoryUserDefaults.hpp"

#include <gtest/gtest.h>
#include <regex>

namespace kestrova {
namespace {

using Dictionary = PropertyList::Dictionary;
using platform::InMemoryUserDefaults;

TEST(MacIdentity, EmptyDefaultsGetALedgerWhoseIdStays) {
    InMemoryUserDefaults defaults;
    const std::string id = MacIdentity::macID(defaults);
    EXPECT_TRUE(std::regex_match(
        id, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")));
    EXPECT_EQ(defaults.value("KestrovaSyncLedger"),
              PropertyList(Dictionary{{"mac", id}, {"stamps", Dictionary{}}}));
    EXPECT_EQ(MacIdentity::macID(defaults), id);
    EXPECT_EQ(defaults.writeCount(), 1u);
}

TEST(MacIdentity, AStoredLedgerIsReadAndNeverWritten) {
    struct Case {
        const char* name;
        PropertyList stored;
        bool keepsItsId;
    };
    const std::vector<Case> cases{
        {"a ledger", Dictionary{{"mac", "M1"}, {"stamps", Dictionary{}}}, true},
        {"a ledger without a Mac id", Dictionary{{"stamps", Dictionary{}}}, false},
        {"no dictionary", PropertyList("M1"), false},
    };
    for (const Case& test : cases) {
        InMemoryUserDefaults defaults({{"KestrovaSyncLedger", test.stored}});
        const std::string first = MacIdentity::macID(defaults);
        EXPECT_EQ(first == "M1", test.keepsItsId) << test.name;
        EXPECT_EQ(MacIdentity::macID(defaults) == first, test.keepsItsId) << test.name;
        EXPECT_EQ(defaults.writeCount(), 0u) << test.name;
        EXPECT_EQ(defaults.value("KestrovaSyncLedger"), test.stored) << test.name;
    }
}

TEST(MacIdentity, StampsCountSecondsSince1970) {
    InMemoryUserDefaults defaults({{"KestrovaSyncLedger", Dictionary{{"mac", "M1"}}}});
    EXPECT_EQ(MacIdentity::stamp(nullptr, 1'700'000'000, defaults), (SyncStamp{1'700'000'000, "M1"}));
}

} // namespace
} // namespace kestrova
