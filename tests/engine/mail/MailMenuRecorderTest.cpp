#include "engine/mail/MailMenuRecorder.hpp"

#include "platform/plist/PlistConversion.hpp"
#include "sim/mail/MailBundle.hpp"
#include "sim/system/FakeSystemFacts.hpp"
#include "support/TemporaryFolder.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

TEST(MailMenuRecorder, WritesTheSystemVersionWithoutPatchAndWithARepairedBuild) {
    const struct {
        const char* what;
        std::optional<std::string> build;
        std::string expected;
    } cases[] = {
        {"build string", "24E263", "15.4 (24E263)"},
        {"empty build string", "", "15.4"},
        {"no build string", std::nullopt, "15.4"},
        {"bytes after a zero byte", std::string("24E263\0junk", 11), "15.4 (24E263)"},
        {"invalid UTF-8", "24E\xff", "15.4 (24E\xef\xbf\xbd)"},
    };
    for (const auto& example : cases) {
        sim::FakeSystemFacts system;
        system.version = {15, 4, 1};
        system.kernelStrings.clear();
        if (example.build) {
            system.kernelStrings["kern.osversion"] = *example.build;
        }
        EXPECT_EQ(MailMenuRecorder::macOSVersion(system), example.expected) << example.what;
    }
}

TEST(MailMenuRecorder, ReadsMailsVersionFromItsBundle) {
    TemporaryFolder root;
    const platform::RootedFileSource files(root.path());
    const std::filesystem::path bundle = "/System/Applications/Mail.app";
    EXPECT_EQ(MailMenuRecorder::mailVersion(files, std::nullopt), "?");
    EXPECT_EQ(MailMenuRecorder::mailVersion(files, bundle), "?") << "no Info property list";

    ASSERT_EQ(sim::MailBundle::writeInfo(root.path(), {"16.1", "3826.500.2"}), std::nullopt);
    EXPECT_EQ(MailMenuRecorder::mailVersion(files, bundle), "16.1 (3826.500.2)");

    root.write("System/Applications/Mail.app/Contents/Info.plist",
               *platform::PlistConversion::xmlFromDictionary({{"CFBundleShortVersionString", "16.1"},
                                                              {"CFBundleVersion", 3826}}));
    EXPECT_EQ(MailMenuRecorder::mailVersion(files, bundle), "16.1 (?)");
    root.write("System/Applications/Mail.app/Contents/Info.plist", "not a list");
    EXPECT_EQ(MailMenuRecorder::mailVersion(files, bundle), "?");
}

} // namespace
} // namespace kestrova
