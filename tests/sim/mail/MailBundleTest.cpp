/*
 * Writes Mail's string tables and Info.plist into a temporary folder laid out like a macOS system
 * and checks that they can be read back. The fixture writes the tables once per test and loads
 * them again through loadTable into the structure that language calibration takes. The tests then
 * compare the tables with the catalog, calibrate against a simulated Mail in each language and
 * provoke failing writes.
 */
#include "sim/mail/MailBundle.hpp"

#include "core/commands/MailLanguage.hpp"
#include "platform/plist/PlistConversion.hpp"
#include "sim/mail/MailStringCatalog.hpp"
#include "sim/mail/SimulatedMail.hpp"
#include "sim/scheduler/SimScheduler.hpp"
#include "support/engine/MailMenuReading.hpp"
#include "support/platform/TemporaryFolder.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace kestrova::sim {
namespace {

namespace fs = std::filesystem;

/// The languages of a table file with the wanted keys, read as the loader reads it.
std::optional<MailStringTables::Table> loadTable(const fs::path& path, const std::set<std::string>& wanted) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    plist_t root = nullptr;
    // The result is judged by root alone: a file that is missing or cannot be parsed leaves it
    // null, and the function then returns nullopt.
    plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &root);
    // The parsed tree belongs to the caller, so it is handed to an owner here, before the early
    // return below.
    const platform::PlistConversion::Node owned(root);
    const auto list = root ? platform::PlistConversion::fromNode(root) : std::nullopt;
    const auto* languages = list ? list->dictionary() : nullptr;
    if (!languages) {
        return std::nullopt;
    }
    MailStringTables::Table table;
    for (const auto& [language, entries] : *languages) {
        for (const auto& [key, text] : *entries.dictionary()) {
            // Unwanted keys and values that are not strings are skipped. A language gets its entry
            // with its first wanted text, so one without any does not appear in the table.
            if (wanted.contains(key) && text.string()) {
                table[language][key] = *text.string();
            }
        }
    }
    return table;
}

bool isXml(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file shorter than five bytes leaves some of these zero bytes in place and so cannot match.
    std::string start(5, '\0');
    in.read(start.data(), 5);
    return start == "<?xml";
}

struct MailBundleTest : ::testing::Test {
    TemporaryFolder folder;
    fs::path root = folder.path();
    MailStringTables loaded;

    void SetUp() override {
        ASSERT_FALSE(root.empty());
        // The last argument names the tables to write as XML; the others come out in the binary
        // form, which the first test checks on one table of each kind.
        ASSERT_EQ(MailBundle::writeTables(root, MailStringCatalog::tables(), {"MainMenu"}), std::nullopt);
        loaded.source = "bundle";
        for (const auto& [table, keys] : MailStringKey::all()) {
            auto languages = loadTable(MailBundle::tablePath(root, table), keys);
            ASSERT_TRUE(languages) << table;
            loaded.tables[table] = std::move(*languages);
        }
    }
};

TEST_F(MailBundleTest, TablesLieWhereTheLoaderLooksInBothForms) {
    EXPECT_TRUE(fs::exists(root / "System/Library/PrivateFrameworks/Email.framework/Versions/A/Resources/"
                                  "Localizable-BocceBall.loctable"));
    EXPECT_TRUE(isXml(root / "System/Applications/Mail.app/Contents/Resources/MainMenu.loctable"));
    EXPECT_FALSE(isXml(root / "System/Library/PrivateFrameworks/Mail.framework/Versions/A/Resources/"
                              "MailFramework.loctable"));
    EXPECT_EQ(loaded.languages(), std::set<std::string>({"de", "en", "es", "es_419", "fr"}));
    for (const std::string& language : MailStringCatalog::languages()) {
        EXPECT_EQ(loaded.strings(language), MailStringCatalog::tables().strings(language)) << language;
    }
}

TEST_F(MailBundleTest, CalibrationOverTheWrittenTablesFindsMailsLanguage) {
    SimScheduler scheduler;
    for (const std::string& language : MailStringCatalog::languages()) {
        SCOPED_TRACE(language);
        FakeAX fake{scheduler};
        SimulatedMail mail(fake, MailScenario::defaultMail().language(language));
        kestrova::testing::MailMenuReading menus(fake, mail.pid());
        // Counts how often calibration asks for a live menu title beyond Archive. A language whose
        // Archive title is unique must be found without asking.
        int tiebreaks = 0;
        const auto liveTitle = [&](MailLanguageTiebreak tiebreak) {
            ++tiebreaks;
            return menus.title(menuItem(tiebreak)->identifier);
        };
        const auto calibration =
            MailLanguage::calibrate(menus.title("Mail.menuBar.messageMenu.archive"), liveTitle, loaded, {});
        ASSERT_TRUE(calibration.strings());
        EXPECT_EQ(calibration.strings()->language, language);
        // Only the two Spanish tables share the Archive title.
        EXPECT_EQ(tiebreaks > 0, language.starts_with("es"));
    }
}

TEST_F(MailBundleTest, TheInfoListNamesMailAndItsVersion) {
    ASSERT_EQ(MailBundle::writeInfo(root, {"16.1", "3826.500.2"}), std::nullopt);
    std::ifstream in(MailBundle::bundlePath(root) / "Contents/Info.plist");
    const std::string xml{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const auto info = platform::PlistConversion::dictionaryFromXml(xml);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->at("CFBundleIdentifier"), PropertyList("com.apple.mail"));
    EXPECT_EQ(info->at("CFBundleShortVersionString"), PropertyList("16.1"));
    EXPECT_EQ(info->at("CFBundleVersion"), PropertyList("3826.500.2"));
}

TEST_F(MailBundleTest, AnUnwritableRootIsReportedNotIgnored) {
    // A plain file stands where a folder is needed, so nothing can be created below it, whatever
    // rights the test runs with.
    const fs::path file = root / "occupied";
    std::ofstream(file) << "not a folder";
    EXPECT_NE(MailBundle::writeTables(file, MailStringCatalog::tables()), std::nullopt);
    EXPECT_NE(MailBundle::writeInfo(file), std::nullopt);
}

} // namespace
} // namespace kestrova::sim
