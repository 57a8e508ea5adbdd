// Two programs, each a process with settings of its own, over one cloud folder: what one changes
// through its Settings window reaches the other, however many files of no key of theirs the folder
// holds.

#include "app/settings/SettingsPaneModels.hpp"
#include "app/settings/SettingsWindow.hpp"
#include "platform/defaults/FileUserDefaults.hpp"
#include "platform/log/CapturingSystemLog.hpp"
#include "platform/plist/PlistConversion.hpp"
#include "support/platform/TemporaryFolder.hpp"
#include "ui/desktop/DesktopProgram.hpp"
#include "ui/desktop/ProgramCopy.hpp"
#include "ui/settings/KestrovaPane.hpp"
#include "ui/settings/SettingsWindow.hpp"

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <fmt/format.h>
#include <fstream>
#include <gtest/gtest.h>

namespace kestrova::uitest {
namespace {

/// Generous: the tests run on loaded machines, and the folder is watched by both programs.
constexpr int syncDeadline = 90'000;

/// Whether `value` holds the text `text` anywhere.
bool holdsText(const PropertyList& value, const std::string& text) {
    if (const std::string* string = value.string()) {
        return *string == text;
    }
    if (const PropertyList::Array* array = value.array()) {
        return std::any_of(array->begin(), array->end(),
                           [&text](const PropertyList& item) { return holdsText(item, text); });
    }
    if (const PropertyList::Dictionary* dictionary = value.dictionary()) {
        return std::any_of(dictionary->begin(), dictionary->end(),
                           [&text](const auto& entry) { return holdsText(entry.second, text); });
    }
    return false;
}

TEST(TwoProgramsSync, ASettingASnippetAndAFilingShortcutReachTheOtherProgramPastJunkInTheFolder) {
    TemporaryFolder first;
    TemporaryFolder second;
    TemporaryFolder shared;
    const std::filesystem::path cloud = shared.path() / "Kestrova" / "cloud";
    const auto log = std::make_shared<platform::CapturingSystemLog>();
    // The second program's settings as another process writes them: sync on, and later a change.
    platform::FileUserDefaults secondSettings(ProgramCopy::settingsFolder(second.path()), ProgramCopy::domain,
                                              log);
    ASSERT_TRUE(secondSettings.setValue("KestrovaICloudSync", true));
    const auto secondHolds = [&](const std::string& key, const std::string& text) {
        secondSettings.synchronize();
        const std::optional<PropertyList> value = secondSettings.value(key);
        return value && holdsText(*value, text);
    };

    ProgramCopy other(second.path(), {}, shared.path());
    // It connects at launch, which makes the folder.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::is_directory(cloud); }, syncDeadline))
        << other.process.readAllStandardError().toStdString();
    // More files than the store holds, whose names sort before every key of the programs.
    const std::string junk = *platform::PlistConversion::xmlFromValue("junk");
    for (int number = 0; number < 1100; ++number) {
        std::ofstream(cloud / fmt::format("{:04}.plist", number)) << junk;
    }

    ui::DesktopProgram program({.settingsFolder = first.path() / "settings",
                                .logFolder = first.path() / "state",
                                .runtimeFolder = first.path() / "runtime",
                                .cloudFolder = cloud});
    ASSERT_TRUE(program.launch());
    SettingsWindow& settingsWindow = *program.delegate().settingsWindow();
    settingsWindow.show(SettingsPaneID::kestrova);
    ui::SettingsWindow* window = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        window = window != nullptr ? window : dynamic_cast<ui::SettingsWindow*>(widget);
    }
    ASSERT_NE(window, nullptr);
    auto& general = dynamic_cast<ui::KestrovaPane&>(*window->pane(SettingsPaneID::kestrova));
    ASSERT_TRUE(general.sync().isVisible());
    general.sync().toggle().click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return general.sync().line().isVisible(); }, syncDeadline));
    EXPECT_EQ(general.sync().line().text(), "Last synced just now.");

    QuickFilesPaneModel& quickFiles = *settingsWindow.models().quickFiles;
    program.delegate().settings()->update(
        [](KestrovaSettings& settings) { settings.keymap = BaseKeymap::superhuman; });
    AppSnippetStore& snippets = *program.delegate().snippets();
    const std::string id = snippets.add().id;
    ASSERT_EQ(snippets.rename(id, "Thanks"), std::nullopt);
    ASSERT_EQ(snippets.setBody(id, "Thank you for writing."), std::nullopt);
    quickFiles.addQuickFile(MailboxEntry({"Receipts"}, {4}));
    ASSERT_EQ(program.delegate().settings()->current().quickFiles.size(), 1U);

    EXPECT_TRUE(QTest::qWaitFor([&] { return secondHolds("KestrovaKeymap", "superhuman"); }, syncDeadline));
    EXPECT_TRUE(QTest::qWaitFor([&] { return secondHolds("KestrovaSnippets", "Thanks"); }, syncDeadline));
    EXPECT_TRUE(QTest::qWaitFor([&] { return secondHolds("KestrovaQuickFiles", "Receipts"); }, syncDeadline));

    // And back: a setting changed in the other program's settings.
    ASSERT_TRUE(secondSettings.setValue("KestrovaInboxZeroMode", true));
    EXPECT_TRUE(QTest::qWaitFor([&] { return program.delegate().settings()->current().inboxZeroMode; },
                                syncDeadline));
    EXPECT_EQ(other.process.state(), QProcess::Running);
}

} // namespace
} // namespace kestrova::uitest
