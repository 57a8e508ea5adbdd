/*
 * Checks that an application registration survives being written as JSON and read back, and that
 * damaged bytes are refused as a whole. read gives an empty optional for a refusal and never a
 * partly filled registration in these cases. The process part, a start time with an executable,
 * may be missing, but not by half.
 */
#include "app/ports/ApplicationRegistration.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using ApplicationRegistration::Registration;

TEST(ApplicationRegistration, ReadsBackWhatItWrites) {
    // The quotation marks in both paths have to be escaped in the JSON and restored when read.
    const Registration registration{
        {4321, "org.example.K", "/Applications/K \"1\".app", false},
        ApplicationRegistration::Process{987654321, "/Applications/K \"1\".app/k"}};
    EXPECT_EQ(ApplicationRegistration::read(ApplicationRegistration::encode(registration)), registration);
    // The flag goes in as true and comes back as false, and a missing process stays missing.
    EXPECT_EQ(ApplicationRegistration::read(ApplicationRegistration::encode({{1, "", "", true}})),
              (Registration{{1, "", "", false}}))
        << "termination is no part of a registration";
}

TEST(ApplicationRegistration, ReadsARegistrationWrittenBeforeProcessesWereToldApart) {
    // With neither start time nor executable the registration is still accepted, with an empty
    // process.
    EXPECT_EQ(ApplicationRegistration::read(R"({"pid":12,"bundleIdentifier":"a","bundlePath":"/a"})"),
              (Registration{{12, "a", "/a", false}, std::nullopt}));
}

TEST(ApplicationRegistration, RefusesDamagedRegistrations) {
    // Most cases change one thing in a registration that would otherwise be accepted, so the
    // refusal has that one cause. 2147483648 is one more than a signed 32-bit number can hold. The
    // invalid UTF-8 case uses an ordinary literal because a raw one would keep \xff as four
    // characters. The large case is sound JSON whose path alone has maxSize characters, so the
    // text around it takes it past the limit.
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"no JSON", "pid=12"},
        {"cut short", R"({"pid":12,"bundleIdentifier":"a","bundlePath")"},
        {"a list", R"([12,"a","/a"])"},
        {"no pid", R"({"bundleIdentifier":"a","bundlePath":"/a"})"},
        {"a pid in text", R"({"pid":"12","bundleIdentifier":"a","bundlePath":"/a"})"},
        {"a fractional pid", R"({"pid":12.5,"bundleIdentifier":"a","bundlePath":"/a"})"},
        {"pid zero", R"({"pid":0,"bundleIdentifier":"a","bundlePath":"/a"})"},
        {"a negative pid", R"({"pid":-12,"bundleIdentifier":"a","bundlePath":"/a"})"},
        {"a pid beyond 32 bits", R"({"pid":2147483648,"bundleIdentifier":"a","bundlePath":"/a"})"},
        {"an identifier that is null", R"({"pid":12,"bundleIdentifier":null,"bundlePath":"/a"})"},
        {"no path", R"({"pid":12,"bundleIdentifier":"a"})"},
        {"invalid UTF-8", "{\"pid\":12,\"bundleIdentifier\":\"\xff\",\"bundlePath\":\"/a\"}"},
        {"a start time alone", R"({"pid":12,"bundleIdentifier":"a","bundlePath":"/a","startTime":5})"},
        {"an executable alone", R"({"pid":12,"bundleIdentifier":"a","bundlePath":"/a","executable":"/a/k"})"},
        {"a negative start time",
         R"({"pid":12,"bundleIdentifier":"a","bundlePath":"/a","startTime":-5,"executable":"/a/k"})"},
        {"a start time in text",
         R"({"pid":12,"bundleIdentifier":"a","bundlePath":"/a","startTime":"5","executable":"/a/k"})"},
        {"too large", R"({"pid":12,"bundleIdentifier":"a","bundlePath":")" +
                          std::string(ApplicationRegistration::maxSize, 'a') + R"("})"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(ApplicationRegistration::read(testCase.bytes), std::nullopt);
    }
    // The largest 32-bit pid is still accepted, and so are empty strings, unlike null or a missing
    // field.
    EXPECT_TRUE(ApplicationRegistration::read(R"({"pid":2147483647,"bundleIdentifier":"","bundlePath":""})"));
}

} // namespace
} // namespace kestrova
