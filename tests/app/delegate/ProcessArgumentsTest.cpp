/*
 * Checks how a command line is sorted into options, values, links and leftovers. One table of
 * cases goes through ProcessArguments::read, and AppDelegate::dumpAXPath then finds the dump path
 * in the list that read kept.
 */
#include "app/delegate/ProcessArguments.hpp"

#include "app/delegate/AppDelegate.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

struct Case {
    const char* name;
    std::vector<std::string> arguments;
    bool help;
    bool trusted;
    std::optional<std::string> keys;
    std::vector<std::string> unknown;
    std::optional<std::string> dumpPath;
    // Only the row with --keys at the end expects a value here, so the others leave it at its
    // default.
    std::optional<std::string> missingValue = std::nullopt;
};

TEST(ProcessArguments, EveryListStartsTheProgramAndKeepsItsArgumentsForTheApplication) {
    // An option with a value takes the next argument whatever it is: --keys --help gives the keys
    // "--help" and leaves help false. As the last argument, the three such options differ: --keys
    // is reported in missingValue, --replacing lands in unknown, and --dump-ax yields no path and
    // is not reported.
    const std::vector<Case> cases{
        {"nothing", {}, false, true, std::nullopt, {}, std::nullopt},
        {"help", {"--help"}, true, true, std::nullopt, {}, std::nullopt},
        {"short help", {"-h"}, true, true, std::nullopt, {}, std::nullopt},
        {"untrusted keys", {"--untrusted", "--keys", "j j e"}, false, false, "j j e", {}, std::nullopt},
        {"a dump path", {"--dump-ax", "/tmp/dump.txt"}, false, true, std::nullopt, {}, "/tmp/dump.txt"},
        {"dump last names no path",
         {"--untrusted", "--dump-ax"},
         false,
         false,
         std::nullopt,
         {},
         std::nullopt},
        {"a value is taken whatever it looks like",
         {"--keys", "--help"},
         false,
         true,
         "--help",
         {},
         std::nullopt},
        {"own links and the copy replaced are known",
         {"--replacing", "12", "kestrova://message/lunch%40work.example"},
         false,
         true,
         std::nullopt,
         {},
         std::nullopt},
        {"unknown options, other links and a copy replaced without its process are passed over",
         {"--frobnicate", "https://example.com/", "--untrusted", "--replacing"},
         false,
         false,
         std::nullopt,
         {"--frobnicate", "https://example.com/", "--replacing"},
         std::nullopt},
        {"keys without their value",
         {"--untrusted", "--keys"},
         false,
         false,
         std::nullopt,
         {},
         std::nullopt,
         "--keys"},
    };
    for (const Case& c : cases) {
        const ProcessArguments read = ProcessArguments::read(c.arguments);
        // The list must come back whole and in order, because dumpAXPath below searches it again
        // for itself.
        EXPECT_EQ(read.all, c.arguments) << c.name;
        EXPECT_EQ(read.help, c.help) << c.name;
        EXPECT_EQ(read.trusted, c.trusted) << c.name;
        EXPECT_EQ(read.keys, c.keys) << c.name;
        EXPECT_EQ(read.unknown, c.unknown) << c.name;
        EXPECT_EQ(read.missingValue, c.missingValue) << c.name;
        EXPECT_EQ(AppDelegate::dumpAXPath(read.all), c.dumpPath) << c.name;
    }
}

} // namespace
} // namespace kestrova
