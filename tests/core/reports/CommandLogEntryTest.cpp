/*
 * Tests the log of commands and sessions, from single tokens up to the whole text. LogToken and
 * MenuIdentifier admit text of a narrow shape, CommandLogEntry turns the admitted values into a
 * JSON line and back, and CommandLog trims a list of such lines or picks the last ones for a
 * report. One rule runs through the checks: mailbox names, toasts and other free text must not get
 * into a written line, and a line that breaks the format is refused as a whole. Times are seconds
 * since 1970 in UTC.
 */
#include "core/reports/CommandLogEntry.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {
namespace {

// 2024-03-05T14:07:09Z
constexpr double march5 = 1'709'647'629;
constexpr double oneDay = 86'400;

// Besides telling whether the text becomes a token, this checks that an accepted token holds the
// same text: make() accepts or refuses, it does not trim or repair.
template <typename Kind> bool passes(std::string_view text) {
    const auto token = LogToken<Kind>::make(text);
    EXPECT_TRUE(!token || token->rawValue() == text) << "a token keeps its text unchanged";
    return token.has_value();
}

struct TokenCase {
    std::string text;
    bool passes;
};

TEST(LogTokenTest, VersionsPassOnlyInTheirShape) {
    // One to four dotted numbers pass, optionally followed by one space and a build in
    // parentheses. A build of 25 characters makes a text of 31, well under the limit of 40, so
    // there the pattern refuses it and not the length. The newline case needs a pattern that
    // matches to the very end of the text.
    const std::vector<TokenCase> cases{
        {"16.0", true},
        {"14.4.1 (23E224)", true},
        {"1.2 (45)", true},
        {"7", true},
        {"1.2.3.4", true},
        {"1.2.3.4.5", false},
        {"1.2 (?)", false},
        {"? (?)", false},
        {"1.2 ()", false},
        {"1.2 (" + std::string(24, 'a') + ")", true},
        {"1.2 (" + std::string(25, 'a') + ")", false},
        {"1.2  (45)", false},
        {"v1.2", false},
        {"1.2\n", false},
        {std::string(40, '1'), true},
        // Matches the pattern, but is longer than a version may be.
        {std::string(41, '1'), false},
        {"", false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(passes<VersionKind>(testCase.text), testCase.passes) << testCase.text;
    }
}

TEST(LogTokenTest, LanguageCodesPassOnlyInTheirShape) {
    // A lower-case code of two or three letters, then up to two more parts after - or _, each of
    // at least two characters. The two long cases mark the total limit: 2+1+8+1+8 is 20 and
    // passes, while a three-letter code in front makes 21 and fails.
    const std::vector<TokenCase> cases{
        {"en", true},
        {"deu", true},
        {"pt-BR", true},
        {"zh_Hant_TW", true},
        {"ab-abcdefgh-abcdefgh", true},
        {"abc-abcdefgh-abcdefgh", false},
        {"EN", false},
        {"En-us", false},
        {"en-US-x1", true},
        {"en-US-x1-ab", false},
        {"e", false},
        {"engl", false},
        {"en-", false},
        {"en-u", false},
        {"Lunch with Ana", false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(passes<LanguageCodeKind>(testCase.text), testCase.passes) << testCase.text;
    }
}

TEST(LogTokenTest, LayoutIdentifiersNeedADot) {
    // Each part between dots must hold something, and spaces and letters outside ASCII are
    // refused. The prefix "a." with 98 letters reaches the limit of 100 characters; one more is
    // refused.
    const std::vector<TokenCase> cases{
        {"com.apple.keylayout.US", true},
        {"org.sil.ukelele.keyboardlayout.my-layout_2", true},
        {"com.apple.inputmethod.Kotoeri.RomajiTyping.Japanese", true},
        {"US", false},
        {"com..US", false},
        {".US", false},
        {"com.apple.keylayout.", false},
        {"com.apple.keylayout.Français", false},
        {"com.apple.keylayout.US Extended", false},
        {"a." + std::string(98, 'b'), true},
        {"a." + std::string(99, 'b'), false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(passes<LayoutIDKind>(testCase.text), testCase.passes) << testCase.text;
    }
}

TEST(LogTokenTest, AbsentOrBrokenTextGivesNoToken) {
    EXPECT_FALSE(LogToken<VersionKind>::make(std::nullopt));
    EXPECT_FALSE(LogToken<LanguageCodeKind>::make(std::string_view{"e\xff"}));
    // The length is given because a view made from the literal alone would end at the NUL, and
    // make() would see just com.apple.
    EXPECT_FALSE(LogToken<LayoutIDKind>::make(std::string_view{"com.apple\0.US", 13}));
    // Long hostile text is refused by its length before any pattern runs over it.
    EXPECT_FALSE(LogToken<LayoutIDKind>::make(std::string(1'000'000, 'a') + ".b"));
}

TEST(MenuIdentifierTest, OnlyIdentifiersOfTheAllowListPass) {
    for (const std::string_view allowed : {
             "Mail.menuBar.fileMenu",
             "Mail.menuBar.messageMenu",
             "Mail.contextMenu.unsubscribe",
             "Mail.contextMenu.blockSender",
             "Mail.menuBar.messageMenu.archive",
             "Mail.menuBar.editMenu.delete",
             "Mail.menuBar.messageMenu.moveTo",
             "Mail.menuBar.messageMenu.flag.gray",
             "Mail.menuBar.editMenu.find.mailboxSearch",
         }) {
        const auto identifier = MenuIdentifier::make(allowed);
        ASSERT_TRUE(identifier) << allowed;
        EXPECT_EQ(identifier->rawValue(), allowed);
    }
    // Whole identifiers are compared, with case, and not prefixes: moveTo is on the list, but
    // moveTo.Receipts, which carries a mailbox name, is refused.
    for (const std::string_view refused : {
             "Mail.menuBar.messageMenu.moveAgain",
             "Mail.menuBar.messageMenu.moveTo.Receipts",
             "Mail.menuBar.messageMenu.Archive",
             "Mail.menuBar.mailMenu",
             "",
         }) {
        EXPECT_FALSE(MenuIdentifier::make(refused)) << refused;
    }
    EXPECT_FALSE(MenuIdentifier::make(std::nullopt));
}

// Writing ----------------------------------------------------------------------------------------

struct LineCase {
    std::string name;
    CommandLogEntry entry;
    std::string line;
};

CommandFailure failure(FailureReason reason, std::optional<std::string> identifier = std::nullopt,
                       bool partial = false, std::optional<FailureToast> toast = std::nullopt) {
    return CommandFailure{reason, std::move(identifier), partial, std::move(toast)};
}

// Fixes the time at march5 and fills in the values that most rows share. The failure decides the
// result: rows with a failure still pass done() as their success and are written as failed.
CommandLogEntry commandLine(Command command, std::optional<CommandFailure> failure,
                            CommandSuccess success = CommandSuccess::done(),
                            CommandContext context = CommandContext::messageList) {
    return CommandLogEntry::commandLine(command, context, march5, failure, success);
}

TEST(CommandLogEntryTest, CommandLinesAreWrittenByteForByte) {
    // Keys are written in alphabetical order without spaces, and an absent value leaves no key at
    // all. The rows also settle where menuIdentifier comes from: a failure without one gets the
    // Command's menu item if there is one, an allowed one of its own is kept, and a refused one
    // leaves the key out, so Tax Returns 2023 is neither logged nor replaced.
    const std::vector<LineCase> cases{
        {"a success has exactly five keys", commandLine(Command::archive, std::nullopt),
         R"({"command":"archive","context":"messageList","kind":"command","result":"succeeded","time":"2024-03-05T14:07:09Z"})"},
        {"a failure without its own identifier logs the Command's menu item",
         commandLine(Command::archive, failure(FailureReason::menuItemDisabled)),
         R"({"command":"archive","context":"messageList","failure":"menuItemDisabled","kind":"command","menuIdentifier":"Mail.menuBar.messageMenu.archive","result":"failed","time":"2024-03-05T14:07:09Z"})"},
        {"a Command without a menu item logs no identifier",
         commandLine(Command::next, failure(FailureReason::messageListNotFound), CommandSuccess::done(),
                     CommandContext::readingPane),
         R"({"command":"next","context":"readingPane","failure":"messageListNotFound","kind":"command","result":"failed","time":"2024-03-05T14:07:09Z"})"},
        {"an identifier outside the allow-list is dropped, not replaced",
         commandLine(Command::quickFile, failure(FailureReason::mailboxNotFound,
                                                 "Mail.menuBar.messageMenu.moveTo.Tax Returns 2023", true)),
         R"({"command":"quickFile","context":"messageList","failure":"mailboxNotFound","kind":"command","partial":true,"result":"failed","time":"2024-03-05T14:07:09Z"})"},
        {"a failure's own allow-listed identifier wins over the Command's",
         commandLine(Command::unsubscribeAndBlock,
                     failure(FailureReason::menuPressFailed, "Mail.contextMenu.blockSender")),
         R"({"command":"unsubscribeAndBlock","context":"messageList","failure":"menuPressFailed","kind":"command","menuIdentifier":"Mail.contextMenu.blockSender","result":"failed","time":"2024-03-05T14:07:09Z"})"},
        {"the failure's toast never reaches the line",
         commandLine(Command::goToMailbox,
                     failure(FailureReason::mailboxNotFound, std::nullopt, false,
                             FailureToast::cantGoTo(MailboxEntry({"Lawyers", "Divorce"}, {0, 3})))),
         R"({"command":"goToMailbox","context":"messageList","failure":"mailboxNotFound","kind":"command","result":"failed","time":"2024-03-05T14:07:09Z"})"},
        {"sent but not archived",
         commandLine(Command::sendAndArchive, std::nullopt,
                     CommandSuccess::sentNotArchived(NotArchivedReason::selectionMoved),
                     CommandContext::composeWindow),
         R"({"command":"sendAndArchive","context":"composeWindow","kind":"command","notArchived":"selectionMoved","result":"succeeded","time":"2024-03-05T14:07:09Z"})"},
        {"a success's mailbox never reaches the line",
         commandLine(Command::moveTo, std::nullopt, CommandSuccess::moved(MailboxEntry({"Lawyers"}, {0}))),
         R"({"command":"moveTo","context":"messageList","kind":"command","result":"succeeded","time":"2024-03-05T14:07:09Z"})"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(testCase.entry.jsonLine(), testCase.line) << testCase.name;
    }
}

TEST(CommandLogEntryTest, SessionLinesHoldOnlyTokensThatPass) {
    const auto full = CommandLogEntry::sessionLine(
        march5, LogToken<VersionKind>::make("1.2 (45)"), LogToken<VersionKind>::make("14.4.1 (23E224)"),
        LogToken<VersionKind>::make("16.0"), LogToken<LanguageCodeKind>::make("en"), BaseKeymap::gmail,
        LogToken<LayoutIDKind>::make("com.apple.keylayout.US"));
    // The raw string needs the delimiter j because the text contains a closing parenthesis
    // followed by a quote, after 45, which would end a plain one.
    EXPECT_EQ(
        full.jsonLine(),
        R"j({"kestrova":"1.2 (45)","keymap":"gmail","kind":"session","layout":"com.apple.keylayout.US","macOS":"14.4.1 (23E224)","mail":"16.0","mailLanguage":"en","time":"2024-03-05T14:07:09Z"})j");

    // Neither "1.2 (?)" nor "Dvorak" makes a token, so their keys are left out while the line is
    // still written with keymap, kind and time.
    const auto unknownVersion = CommandLogEntry::sessionLine(
        march5, LogToken<VersionKind>::make("1.2 (?)"), std::nullopt, std::nullopt, std::nullopt,
        BaseKeymap::superhuman, LogToken<LayoutIDKind>::make("Dvorak"));
    EXPECT_EQ(unknownVersion.jsonLine(),
              R"({"keymap":"superhuman","kind":"session","time":"2024-03-05T14:07:09Z"})");
}

TEST(CommandLogEntryTest, TimesAreWrittenInUtcToTheWholeSecond) {
    // Fractions go down to the earlier second, also before 1970: -0.5 becomes 23:59:59 of the day
    // before, where cutting the fraction off would give 00:00:00. The last two rows are the limits
    // of what a four-digit year can hold.
    const std::vector<std::pair<double, std::string>> cases{
        {march5 + 0.999, "2024-03-05T14:07:09Z"},
        {0, "1970-01-01T00:00:00Z"},
        {-0.5, "1969-12-31T23:59:59Z"},
        {951'782'400, "2000-02-29T00:00:00Z"},
        {253'402'300'799, "9999-12-31T23:59:59Z"},
        {-62'167'219'200, "0000-01-01T00:00:00Z"},
    };
    for (const auto& [time, text] : cases) {
        auto entry = commandLine(Command::next, std::nullopt);
        entry.time = time;
        const auto line = entry.jsonLine();
        EXPECT_NE(line.find("\"time\":\"" + text + "\""), std::string::npos) << line;
        const auto read = CommandLogEntry::fromJsonLine(line);
        ASSERT_TRUE(read) << line;
        EXPECT_EQ(read->time, std::floor(time));
    }
}

TEST(CommandLogEntryTest, AnEntryWhoseTimeCannotBeWrittenGivesAnEmptyObject) {
    // The two finite values lie one second beyond either end of the range that can be written.
    for (const double time : {std::nan(""), HUGE_VAL, -HUGE_VAL, 253'402'300'800.0, -62'167'219'201.0}) {
        auto entry = commandLine(Command::next, std::nullopt);
        entry.time = time;
        EXPECT_EQ(entry.jsonLine(), "{}");
    }
    // An entry that could not be written does not read back either, so trim() later drops its
    // line.
    EXPECT_FALSE(CommandLogEntry::fromJsonLine("{}"));
}

// Reading ----------------------------------------------------------------------------------------

TEST(CommandLogEntryTest, WrittenLinesReadBackAsTheSameEntry) {
    // march5 is a whole second; a fraction would be lost in writing, and the entries would not
    // compare equal. The second entry is given no identifier, yet its line has one, so the entry
    // must already hold the Command's identifier when it is built.
    const std::vector<CommandLogEntry> entries{
        commandLine(Command::archive, std::nullopt),
        commandLine(Command::archive, failure(FailureReason::menuItemDisabled, std::nullopt, true)),
        commandLine(Command::sendAndArchive, std::nullopt,
                    CommandSuccess::sentNotArchived(NotArchivedReason::cancelled),
                    CommandContext::composeWindow),
        CommandLogEntry::sessionLine(march5, LogToken<VersionKind>::make("1.0"), std::nullopt, std::nullopt,
                                     LogToken<LanguageCodeKind>::make("pt-BR"), BaseKeymap::none,
                                     std::nullopt),
    };
    for (const auto& entry : entries) {
        EXPECT_EQ(CommandLogEntry::fromJsonLine(entry.jsonLine()), entry) << entry.jsonLine();
    }
}

TEST(CommandLogEntryTest, NullsReadAsAbsentAndUnknownKeysAreIgnored) {
    // An unknown key may hold any JSON, here a nested object. Null counts as absent for optional
    // keys such as context; a null kind makes the line unreadable.
    const auto entry = CommandLogEntry::fromJsonLine(
        R"({"command":"archive","context":null,"failure":null,"kind":"command","result":"succeeded","subject":"Lunch?","time":"2024-03-05T14:07:09Z","x":{"y":[1,2]}})");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->command, Command::archive);
    EXPECT_FALSE(entry->context);
    EXPECT_FALSE(entry->failure);
    EXPECT_EQ(entry->jsonLine(),
              R"({"command":"archive","kind":"command","result":"succeeded","time":"2024-03-05T14:07:09Z"})");
}

TEST(CommandLogEntryTest, PartialFalseReadFromTheFileSurvivesARewrite) {
    // A failure built with partial false writes no such key, but a false that was read is kept
    // apart from an absent one, so the rewrite gives back the same bytes.
    const std::string line =
        R"({"command":"archive","context":"messageList","failure":"timedOut","kind":"command","partial":false,"result":"failed","time":"2024-03-05T14:07:09Z"})";
    const auto entry = CommandLogEntry::fromJsonLine(line);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->partial, false);
    EXPECT_EQ(entry->jsonLine(), line);
}

TEST(CommandLogEntryTest, HostileOrDamagedLinesDoNotRead) {
    // A fragment without braces, so that a row can put keys on either side of it and be wrong in
    // one place alone.
    const std::string time = R"("time":"2024-03-05T14:07:09Z")";
    // Reading is all or nothing: a known key with a wrong type, an unknown value or a token that
    // fails refuses the whole line, even when the key is optional. The time must end in Z, have no
    // fraction and be real, so February 30 and hour 24 fail. The last row nests 100'000 arrays, on
    // which a parser that recurses without a limit could run out of stack.
    const std::vector<std::string> lines{
        "",
        "not json",
        "[]",
        R"("archive")",
        R"({"kind":"command"})",
        R"({)" + time + "}",
        R"({"kind":null,)" + time + "}",
        R"({"kind":"Command",)" + time + "}",
        R"({"kind":"command","time":"2024-03-05 14:07:09"})",
        R"({"kind":"command","time":"2024-03-05T14:07:09+01:00"})",
        R"({"kind":"command","time":"2024-03-05T14:07:09.5Z"})",
        R"({"kind":"command","time":"2024-02-30T14:07:09Z"})",
        R"({"kind":"command","time":"2024-03-05T24:00:00Z"})",
        R"({"kind":"command","time":1709647629})",
        R"({"kind":"command",)" + time + R"(,"command":"Archive"})",
        R"({"kind":"command",)" + time + R"(,"command":7})",
        R"({"kind":"command",)" + time + R"(,"failure":"MenuItemDisabled"})",
        R"({"kind":"command",)" + time + R"(,"result":true})",
        R"({"kind":"command",)" + time + R"(,"partial":"true"})",
        R"({"kind":"command",)" + time + R"(,"partial":1})",
        R"({"kind":"command",)" + time + R"(,"menuIdentifier":"Mail.menuBar.messageMenu.moveTo.Lawyers"})",
        R"({"kind":"session",)" + time + R"(,"kestrova":"Dear Ana, about tomorrow"})",
        R"({"kind":"session",)" + time + R"(,"mailLanguage":"English"})",
        R"({"kind":"session",)" + time + R"(,"layout":["com.apple.keylayout.US"]})",
        R"({"kind":"session",)" + time + R"(,"keymap":"vim"})",
        R"({"kind":"session",)" + time + R"(,"macOS":")" + std::string(100'000, '1') + R"("})",
        "{\"kind\":\"command\"," + time + ",\"command\":\"arch\xffive\"}",
        "{\"kind\":\"comm\xc3\"," + time + "}",
        R"({"kind":"command",)" + time + "}trailing",
        std::string(100'000, '[') + std::string(100'000, ']'),
    };
    for (const auto& line : lines) {
        EXPECT_FALSE(CommandLogEntry::fromJsonLine(line)) << line.substr(0, 120);
    }
}

// The log's text ---------------------------------------------------------------------------------

std::string lineAt(double time) {
    auto entry = commandLine(Command::next, std::nullopt);
    entry.time = time;
    return entry.jsonLine();
}

TEST(CommandLogTest, TrimKeepsTheNewestLinesUnchanged) {
    std::vector<std::string> lines;
    for (int index = 0; index < 6000; ++index) {
        // The lines are one second apart, so of the 6000 the oldest 1000 go and the line at index
        // 1000 becomes the first one kept.
        lines.push_back(lineAt(march5 - oneDay + index));
    }
    const auto kept = CommandLog::trim(lines, march5, CommandLog::maxLines, CommandLog::maxAge);
    ASSERT_EQ(kept.size(), 5000U);
    EXPECT_EQ(kept.front(), lines[1000]);
    EXPECT_EQ(kept.back(), lines.back());
}

TEST(CommandLogTest, TrimDropsOldAndUnreadableLines) {
    const std::string withExtraKey =
        R"({"command":"next","extra":1,"kind":"command","result":"succeeded","time":"2024-03-05T14:07:09Z"})";
    // The age limit is inclusive: a line exactly maxAge old stays, and one a second older goes.
    // Lines that do not read as entries go even with a recent time, and a line from a day ahead of
    // now stays.
    const std::vector<std::string> lines{
        lineAt(march5 - CommandLog::maxAge - 1),
        lineAt(march5 - CommandLog::maxAge),
        "{}",
        R"({"failure":"gone","kind":"command","time":"2024-03-05T14:07:09Z"})",
        withExtraKey,
        lineAt(march5 + oneDay),
    };
    const auto kept = CommandLog::trim(lines, march5, CommandLog::maxLines, CommandLog::maxAge);
    // withExtraKey comes through with its extra key, because trim() hands back the original text
    // of a line, while lastEntries() rewrites it.
    EXPECT_EQ(kept, (std::vector{lines[1], withExtraKey, lines[5]}));
    EXPECT_TRUE(CommandLog::trim(lines, march5, 0, CommandLog::maxAge).empty());
}

TEST(CommandLogTest, LineTimesAnswerAsDecodingEachLineDoes) {
    // Read in this order through one reader, so that most lines follow one of their shape.
    const std::string written = lineAt(march5);
    // Cuts off the 20 characters of the time and the closing quote and brace, 22 in all, so the
    // text ends right after the quote that opens the time value. That works because time comes
    // last in the alphabetical order of keys.
    const std::string shape = written.substr(0, written.size() - 22);
    const std::vector<std::string> lines{
        written,
        shape + R"(2024-03-01T00:00:00Z"})",
        shape + R"(2024-02-30T00:00:00Z"})",
        shape + R"(2024-03-05T24:00:00Z"})",
        shape + R"(2024-03-05T14:07:09Z" })",
        shape + R"(2024-03-05T14:07:09Z"}x)",
        // Read, but not written as their entries write them: never answered from the time alone.
        R"({"x":"1","kind":"command","time":"2024-03-05T14:07:09Z"})",
        R"({"x":"1","kind":"command","time":"2024-03-01T00:00:00Z"})",
        R"({"kind":"command","time":"2024-03-05T14:07:09Z","x":"2024-01-01T00:00:00Z"})",
        R"({"kind":"command","time":"2024-03-05T14:07:09Z","x":"2024-02-01T00:00:00Z"})",
        R"({"kind":"command","time":"2024-01-01T00:00:00Z","time":"2024-03-05T14:07:09Z"})",
        R"({"kind":"command","time":"2024-01-01T00:00:00Z","time":"2024-03-01T00:00:00Z"})",
        // Not read at all.
        R"({"kind":"Command","time":"2024-03-05T14:07:09Z"})",
        R"({"kind":"Command","time":"2024-03-01T00:00:00Z"})",
        R"({"kind":"command","time":"2024-03-05T14:07:09Z"}})",
        "{}",
        "\"}",
    };
    // The same reader serves the whole loop, since it may carry something from one line to the
    // next; a new one for each line would hide a wrong carry-over.
    CommandLog::LineTimes times;
    for (const auto& line : lines) {
        const auto entry = CommandLogEntry::fromJsonLine(line);
        // Decoding the line in full is the measure, and a line that does not decode must give no
        // time.
        EXPECT_EQ(times(line), entry ? std::optional(entry->time) : std::nullopt) << line;
    }
}

TEST(CommandLogTest, LastEntriesRewritesTheLinesThatReadAndCountsTheOthers) {
    EXPECT_EQ(CommandLog::lastEntries("", CommandLog::reportLines), CommandLog::LastEntries{});

    const std::string first = lineAt(march5);
    const std::string extra =
        R"({"command":"next","kind":"command","note":"Dear Ana","result":"succeeded","time":"2024-03-05T14:07:09Z"})";
    const std::string text = first + "\n\nbroken\n" + extra + "\n";
    const auto all = CommandLog::lastEntries(text, CommandLog::reportLines);
    // The note is gone because lines are decoded and written again, so free text under an unknown
    // key does not reach the result. Of the lines left out, "broken" is counted as unreadable and
    // the blank one is not.
    EXPECT_EQ(
        all.lines,
        (std::vector<std::string>{
            first,
            R"({"command":"next","kind":"command","result":"succeeded","time":"2024-03-05T14:07:09Z"})"}));
    EXPECT_EQ(all.unreadable, 1);

    // The limit counts lines before they are decoded: the last two are "broken" and extra, so one
    // line comes back and one counts as unreadable, and first is not fetched to fill the gap.
    const auto last = CommandLog::lastEntries(text, 2);
    EXPECT_EQ(last.lines.size(), 1U);
    EXPECT_EQ(last.unreadable, 1);
}

} // namespace
} // namespace kestrova
