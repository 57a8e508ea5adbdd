/*
 * Checks the text of a diagnostics report, assembled from versions, permissions, settings, log
 * lines and crash reports. The full text is noteText, which needs a time zone for its timestamp,
 * followed by factsText, which doesn't. One test compares a filled report line by line, and others
 * look at empty parts, limits and the choice of crash files. Several checks guard privacy: the
 * chosen mailbox and the messages in crash reports must not show.
 */
#include "core/diagnostics/DiagnosticsReport.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <string>
#include <unicode/timezone.h>
#include <vector>

namespace kestrova {
namespace {

// 2026-01-05T14:03:09Z
constexpr double january5 = 1'767'621'789;
// In seconds, like january5, so the two can be combined directly.
constexpr double day = 86'400;

// ICU hands ownership of the new zone to the caller. An unknown name gives a GMT zone rather than
// null, so a misspelt one would show up as wrong times.
std::unique_ptr<icu::TimeZone> zone(const char* name) {
    return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createTimeZone(name));
}

// The final line feed leaves no extra element, so a list of lines can't tell whether a text ends
// with one. The whole-text test checks the ending separately for that reason.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        result.push_back(line);
    }
    return result;
}

const std::string sessionLine =
    R"({"kestrova":"1.4","keymap":"gmail","kind":"session","time":"2026-01-05T14:00:00Z"})";
const std::string commandLogLine =
    R"({"command":"archive","context":"messageList","kind":"command","result":"succeeded","time":"2026-01-05T14:01:00Z"})";

// A report with most parts filled and a few left empty on purpose: no Mail version and an empty
// layout id, which print as "not found" and "unknown". The keymap is Superhuman here while the
// settings keep Gmail, so a mix-up of the two fields would show.
DiagnosticsReport fixtureReport() {
    KestrovaSettings settings;
    // "Bank" is in the mailbox path and in the crash message below, so a single search for it
    // covers both.
    settings.archiveMailbox = std::vector<std::string>{"Private", "Bank Statements"};
    settings.keyOverrides[BaseKeymap::gmail].bindings[Command::archive] = {KeyBinding::key("y")};
    SelfCheckReport selfCheck;
    selfCheck.missingIdentifiers = {"Mail.menuBar.messageMenu.archive"};
    selfCheck.disabled.emplace(Command::archive,
                               SelfCheckProblem::missingMenuIdentifier("Mail.menuBar.messageMenu.archive"));
    // Designated initializers have to follow the order in which the members are declared. Members
    // not named here keep their defaults. The log holds an empty line, which is skipped without
    // being counted, and "not json", which is counted as unreadable.
    return DiagnosticsReport{
        .created = january5,
        .kestrovaVersion = "1.4 (88)",
        .macOSVersion = "15.2",
        .mailVersion = std::nullopt,
        .mailLanguage = "de",
        .accessibility = PermissionState::granted,
        .automation = PermissionState::notDetermined,
        .keymap = BaseKeymap::superhuman,
        .layoutID = "",
        .selfCheck = selfCheck,
        .settings = reportSettings(settings),
        .commandLog = sessionLine + "\n\nnot json\n" + commandLogLine + "\n",
        .structureDump = "Not read: Mail is not running.",
        .crashReports = {{"Kestrova-2026-01-05.crash",
                          "Application Specific Information: Fatal error: mailbox Bank\n\nThread 0\n"}},
        .note = " \n Keys stop working after sleep.\nTwice today.\n\n",
    };
}

TEST(DiagnosticsReportTest, BuildsTheWholeText) {
    // The created time is 14:03:09 UTC shown one hour later, as Berlin is at +01:00 in January.
    // The note loses its outer blanks but keeps its inner line break.
    const std::vector<std::string> expected{
        "Kestrova Diagnostics Report",
        "Created: 2026-01-05T15:03:09+01:00",
        "",
        "== What went wrong? ==",
        "Keys stop working after sleep.",
        "Twice today.",
        "",
        "== Versions ==",
        "Kestrova: 1.4 (88)",
        "macOS: 15.2",
        "Mail: not found",
        "Mail language: de",
        "",
        "== Permissions ==",
        "Accessibility: granted",
        "Automation (Mail): not asked yet",
        "",
        "== Keymap and layout ==",
        "Keymap: Superhuman",
        "Keyboard layout: unknown",
        "",
        "== Self-check ==",
        "1 Command unavailable in Mail",
        "  " + fixtureReport().selfCheck->details().at(0),
        "Missing Menu Identifiers: Mail.menuBar.messageMenu.archive",
        "",
        "== Settings ==",
        "Enabled: on",
        "Command Log: on",
        "Keymap: Gmail",
        "Key Overrides: Gmail: 1 change, Superhuman: none, None: none",
        "Archive mailbox for g a: (personal, not included)",
        "Quick Filing: none",
        "",
        "== Command Log (last 2 lines) ==",
        sessionLine,
        commandLogLine,
        "(1 unreadable line left out)",
        "",
        "== Mail's focused window ==",
        "Not read: Mail is not running.",
        "",
        "== Crash reports (last 30 days) ==",
        "Messages a crash recorded are shown as (hidden).",
        "--- Kestrova-2026-01-05.crash ---",
        "Application Specific Information: Fatal error: (hidden)",
        "",
        "Thread 0",
        "",
    };
    const auto berlin = zone("Europe/Berlin");
    const DiagnosticsReport report = fixtureReport();
    const std::string text = report.text(*berlin);
    EXPECT_EQ(lines(text), expected);
    // One line feed is added after each crash report, even if its text already ends with one,
    // hence two here.
    EXPECT_TRUE(text.ends_with("Thread 0\n\n"));
    EXPECT_EQ(text, report.noteText(*berlin) + report.factsText());
    EXPECT_EQ(text.find("Bank"), std::string::npos) << "neither the mailbox nor the crash message shows";
}

// A default report has a created time of 0, the start of 1970, and no settings, so that section is
// only its heading. A note of nothing but blanks counts as none.
TEST(DiagnosticsReportTest, EmptyPartsPrintTheirPlaceholders) {
    DiagnosticsReport report;
    report.note = " \n\t\n";
    report.layoutID = "com.apple.keylayout.US";
    const auto utc = zone("UTC");
    const std::string text = report.text(*utc);
    // Nearly all of these texts begin with a line feed, so they match only at the start of a line.
    for (const std::string expected :
         {"Created: 1970-01-01T00:00:00Z\n", "\n(no note)\n", "\nMail: not found\n",
          "\nMail language: unknown\n", "\nKeyboard layout: com.apple.keylayout.US\n",
          "\nNot run yet (Mail not running, or Accessibility off).\n\n== Settings ==\n\n",
          "\n== Command Log (last 0 lines) ==\n(empty)\n",
          "\n== Crash reports (last 30 days) ==\n(none)\n"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    }
    EXPECT_TRUE(text.ends_with("(none)\n"));

    // A self-check that ran and found nothing differs from one that never ran: an empty report
    // says that all Commands are available, while a missing one prints "Not run yet".
    report.selfCheck = SelfCheckReport{};
    EXPECT_NE(report.factsText().find("\n== Self-check ==\nAll Commands available in Mail\n\n"),
              std::string::npos)
        << "no details and no missing identifiers line";
}

// The name and the origin share one pair of parentheses, and an empty one takes its comma with it.
TEST(DiagnosticsReportTest, TheKeyboardLayoutLineNamesTheLayoutAndWhereItWasRead) {
    static const struct {
        const char* name;
        const char* origin;
        const char* line;
    } cases[] = {
        {"German", "from the X server", "Keyboard layout: xkb:de (German, from the X server)"},
        {"German", "", "Keyboard layout: xkb:de (German)"},
        {"", "from XKB_DEFAULT_LAYOUT", "Keyboard layout: xkb:de (from XKB_DEFAULT_LAYOUT)"},
    };
    const auto utc = zone("UTC");
    for (const auto& testCase : cases) {
        DiagnosticsReport report;
        report.layoutID = "xkb:de";
        report.layoutName = testCase.name;
        report.layoutOrigin = testCase.origin;
        EXPECT_NE(report.text(*utc).find(std::string("\n") + testCase.line + "\n"), std::string::npos)
            << testCase.line;
    }
}

// The system name replaces the "macOS" label, while the number after it still comes from
// macOSVersion.
TEST(DiagnosticsReportTest, NamesTheSystemAndAMailOtherThanTheSystemsOwn) {
    DiagnosticsReport report = fixtureReport();
    report.systemName = "Linux";
    report.macOSVersion = "6.1 (#1 SMP)";
    report.mailName = "Simulated Mail";
    report.mailVersion = "16.0 (3826)";
    EXPECT_NE(report.factsText().find("\nLinux: 6.1 (#1 SMP)\nMail: Simulated Mail 16.0 (3826)\n"),
              std::string::npos)
        << report.factsText();
    // Without a version the line says "not found" and leaves out the name, although mailName is
    // still set.
    report.mailVersion = std::nullopt;
    EXPECT_NE(report.factsText().find("\nMail: not found\n"), std::string::npos) << report.factsText();
}

// The heading counts only the readable lines, here 1 of 4, and keeps its plural. The line about
// unreadable ones does adapt to its number: "3 unreadable lines" here, "1 unreadable line" in the
// whole-text test.
TEST(DiagnosticsReportTest, CountsUnreadableLogLines) {
    DiagnosticsReport report;
    report.commandLog = "a\n" + commandLogLine + "\nb\nc\n";
    const std::string text = report.factsText();
    EXPECT_NE(text.find("== Command Log (last 1 lines) ==\n" + commandLogLine +
                        "\n(3 unreadable lines left out)\n"),
              std::string::npos);
}

// The limit counts characters as a reader sees them. The exact text has 100,000 of them but
// 200,000 scalars and 300,000 bytes, so counting either of those would cut it too early.
TEST(DiagnosticsReportTest, CutsALongCrashReportAtItsCharacterLimit) {
    // "é" as "e" and a combining accent: two scalars, one character.
    const std::string accent = "e\xcc\x81";
    std::string exact;
    for (std::size_t index = 0; index < DiagnosticsReport::crashReportMaxCharacters; ++index) {
        exact += accent;
    }
    DiagnosticsReport report;
    // The first report is right at the limit and stays whole. The second has one character more,
    // loses just that one and gets the closing remark.
    report.crashReports = {{"Kestrova.ips", exact}, {"Kestrova_1.ips", exact + "x"}};
    const std::string text = report.factsText();
    EXPECT_TRUE(text.ends_with("--- Kestrova.ips ---\n" + exact + "\n--- Kestrova_1.ips ---\n" + exact +
                               "\n(cut at 100000 characters)\n"));
}

// The age limit is inclusive: exactly 30 days old is in and one second more is out. A file may
// also lie up to 60 seconds in the future, but not 61.
TEST(DiagnosticsReportTest, SelectsTheProgramsRecentCrashReportsNewestFirst) {
    const double now = january5;
    // The name has to start with "Kestrova", followed by a hyphen, an underscore or a dot, which
    // rules out "KestrovaHelper.ips" and "Kestrova .ips". The last extension decides, with its
    // letter case, so "a.b.hang" is in while ".IPS" and ".ips.gz" are out.
    const std::vector<CrashReportFile> files{
        {"Kestrova-2026.ips", now - day},  {"Kestrova_x.crash", now - 30 * day},
        {"Kestrova.spin", now + 60},       {"Kestrova-a.b.hang", now - day},
        {"Kestrova-1.diag", now},          {"Kestrova-old.ips", now - 30 * day - 1},
        {"Kestrova-future.ips", now + 61}, {"Kestrova-caps.IPS", now},
        {"Kestrova-other.txt", now},       {"Kestrova", now},
        {"KestrovaHelper.ips", now},       {"Kestrova .ips", now},
        {"kestrova-lower.ips", now},       {"Mail-2026.ips", now},
        {"Kestrova.ips.gz", now},
    };
    // files[0] and files[3] have the same time; the expected order of the two agrees with both
    // their input order and their names.
    const std::vector<CrashReportFile> expected{
        files[2], files[4], files[0], files[3], files[1],
    };
    EXPECT_EQ(DiagnosticsReport::crashReportsToInclude(files, now), expected);
}

// The same instant in each zone: 14:03 UTC is 09:03 in New York at -05:00 and 19:33 in Kolkata at
// +05:30. A zero offset is written as "Z". The file name has the hour and minute without a colon.
TEST(DiagnosticsReportTest, StampsInTheGivenTimeZone) {
    const auto utc = zone("UTC");
    const auto newYork = zone("America/New_York");
    const auto kolkata = zone("Asia/Kolkata");
    EXPECT_EQ(DiagnosticsReport::fileName(january5, *utc), "Kestrova Diagnostics 2026-01-05 1403.txt");
    EXPECT_EQ(DiagnosticsReport::fileName(january5, *newYork), "Kestrova Diagnostics 2026-01-05 0903.txt");
    DiagnosticsReport report;
    report.created = january5;
    EXPECT_NE(report.noteText(*utc).find("Created: 2026-01-05T14:03:09Z\n"), std::string::npos);
    EXPECT_NE(report.noteText(*newYork).find("Created: 2026-01-05T09:03:09-05:00\n"), std::string::npos);
    EXPECT_NE(report.noteText(*kolkata).find("Created: 2026-01-05T19:33:09+05:30\n"), std::string::npos);
}

TEST(ReportSettingTest, DescribesTheSettingsWithoutTheArchiveMailbox) {
    KestrovaSettings settings;
    settings.isEnabled = false;
    settings.commandLogEnabled = false;
    settings.keymap = BaseKeymap::none;
    // Counts as 4 changes: three bindings and one chord. The empty list for archive is a change
    // too, since it is an entry of its own.
    KeyOverrides gmail;
    gmail.bindings[Command::archive] = {};
    gmail.bindings[Command::reply] = {KeyBinding::key("q")};
    gmail.bindings[Command::forward] = {KeyBinding::key("w")};
    gmail.chords.emplace(ChordAction::send, KeyChord(Modifiers::command, "k"));
    settings.keyOverrides[BaseKeymap::gmail] = gmail;
    settings.keyOverrides[BaseKeymap::none].bindings[Command::archive] = {KeyBinding::key("e")};
    // Only the number of quick files is reported, so default entries are enough.
    settings.quickFiles.resize(3);
    const std::vector<ReportSetting> expected{
        {"Enabled", ReportSetting::shown("off")},
        {"Command Log", ReportSetting::shown("off")},
        {"Keymap", ReportSetting::shown("None")},
        {"Key Overrides", ReportSetting::shown("Gmail: 4 changes, Superhuman: none, None: 1 change")},
        {"Archive mailbox for g a", ReportSetting::shown("none chosen")},
        {"Quick Filing", ReportSetting::shown("3")},
    };
    EXPECT_EQ(reportSettings(settings), expected);

    // A mailbox that is set counts as chosen even if its path is empty, so the row turns personal;
    // "none chosen" appears only for nullopt. Index 4 is the position of that row in the list
    // above.
    settings.archiveMailbox = std::vector<std::string>{};
    EXPECT_EQ(reportSettings(settings)[4],
              ReportSetting("Archive mailbox for g a", ReportSetting::personal()));
}

// The accepted texts are the wordings printed in the report, not the names of the cases, so
// "notDetermined" gives nullopt. Letter case has to match as well.
TEST(PermissionStateTest, ReadsOnlyItsFourTexts) {
    EXPECT_EQ(fromRawValue<PermissionState>("not asked yet"), PermissionState::notDetermined);
    EXPECT_EQ(fromRawValue<PermissionState>("granted"), PermissionState::granted);
    EXPECT_EQ(fromRawValue<PermissionState>("notDetermined"), std::nullopt);
    EXPECT_EQ(fromRawValue<PermissionState>("Granted"), std::nullopt);
}

} // namespace
} // namespace kestrova
