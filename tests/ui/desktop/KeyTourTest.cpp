/*
 * Tests the typed key tour at three depths: the parsing of its text, tours played over the
 * simulated Mail in this process, and the built program run with `--keys`. `Tour` parses the text,
 * starts a `KeyTour` that prints into a string stream, and gives the lines back once the tour has
 * reported its status. Mail may catch up after that, so tests that look at Mail wait for it
 * separately. `ProgramRun` starts a process with a private home and reads its output after it
 * ends.
 */
#include "ui/desktop/KeyTour.hpp"

#include "engine/mail/ComposeTies.hpp"
#include "ui/desktop/DesktopProgramRig.hpp"
#include "ui/desktop/ProgramCopy.hpp"
#include "ui/help/HelpWindow.hpp"
#include "ui/panels/KeyEventTranslation.hpp"

#include <QProcess>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace kestrova::ui {
namespace {

std::vector<std::string> labels(const std::vector<TourKey>& keys) {
    std::vector<std::string> shown;
    for (const TourKey& key : keys) {
        shown.push_back(key.label);
    }
    return shown;
}

// Command is `Qt::ControlModifier` here, and a key typed with it carries no text. So "⌘z" has an
// empty last field, while "J" carries "J" and Shift.
TEST(TourKeys, ReadsCharactersNamedKeysAndCommandAsAPersonTypesThem) {
    const auto tour = TourKeys::parse(TourKeys::defaultTour);
    const auto* keys = std::get_if<std::vector<TourKey>>(&tour);
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(labels(*keys), (std::vector<std::string>{"j", "j", "e", "g", "i", "u", "⌘z"}));
    EXPECT_EQ(keys->back(), (TourKey{"⌘z", Qt::Key_Z, Qt::ControlModifier, ""}));

    const struct {
        std::string_view text;
        // A word that is no named key is split into its characters, so "9am" gives three keys and
        // "tab" gives one. "J" by itself holds Shift, but "⌘K" doesn't and is labelled "⌘k"; the
        // modifiers may be written in either order and the label comes out as "⇧⌘".
        std::vector<TourKey> keys;
    } cases[] = {
        {"  k\tJ ", {{"k", Qt::Key_K, {}, "k"}, {"J", Qt::Key_J, Qt::ShiftModifier, "J"}}},
        // Characters that take Shift on the keyboard are typed with it, as a person types them.
        {"? *",
         {{"?", Qt::Key_Question, Qt::ShiftModifier, "?"}, {"*", Qt::Key_Asterisk, Qt::ShiftModifier, "*"}}},
        {"cmd+k ESC Return",
         {{"⌘k", Qt::Key_K, Qt::ControlModifier, ""},
          {"esc", Qt::Key_Escape, {}, "\x1b"},
          {"return", Qt::Key_Return, {}, "\r"}}},
        {"9am", {{"9", Qt::Key_9, {}, "9"}, {"a", Qt::Key_A, {}, "a"}, {"m", Qt::Key_M, {}, "m"}}},
        {"tab", {{"tab", Qt::Key_Tab, {}, "\t"}}},
        // A letter after ⌘ is the key as shortcuts write it; Shift only where it is written.
        {"⌘K ⇧⌘k cmd+shift+Z ⌘⇧return ⌘?",
         {{"⌘k", Qt::Key_K, Qt::ControlModifier, ""},
          {"⇧⌘k", Qt::Key_K, Qt::ShiftModifier | Qt::ControlModifier, ""},
          {"⇧⌘z", Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier, ""},
          {"⇧⌘return", Qt::Key_Return, Qt::ShiftModifier | Qt::ControlModifier, ""},
          {"⌘?", Qt::Key_Question, Qt::ShiftModifier | Qt::ControlModifier, ""}}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.text);
        EXPECT_EQ(TourKeys::parse(testCase.text),
                  (std::variant<std::vector<TourKey>, TourKeys::Refusal>(testCase.keys)));
    }

    // Refused before anything is typed, with the word named.
    for (const std::string_view refused : {"ctrl+k", "⌘", "⌘ab", "⇧k", "⌘⇧", "ABC", "é", "", "   "}) {
        SCOPED_TRACE(refused);
        const auto parsed = TourKeys::parse(refused);
        // "⇧k" is refused because Shift is written out only together with ⌘, and so is "ABC",
        // though "J" alone is a key.
        const auto* refusal = std::get_if<TourKeys::Refusal>(&parsed);
        ASSERT_NE(refusal, nullptr);
        EXPECT_FALSE(refusal->reason.empty());
    }
    // The word is the one that failed, not the whole text or the valid "j" before it.
    EXPECT_EQ(std::get<TourKeys::Refusal>(TourKeys::parse("j ctrl+k")).word, "ctrl+k");

    // The reason says what to give instead.
    const struct {
        std::string_view word;
        std::string_view told;
    } reasons[] = {
        {"cmd+", "cmd+ holds Command for the key that follows it in the same word (cmd+k)"},
        {"⌘", "⌘ holds Command for the key that follows it in the same word (⌘k)"},
        {"F1", "the named keys are esc, escape, return, enter, space, tab, up, down, left, right, delete, "
               "backspace"},
        {"cmd+F1", "one of esc, escape, return"},
        {"⌘shift+", "shift+ holds Shift for the key that follows it in the same word (shift+k)"},
        {"shift+a", "in a shortcut with ⌘ (⇧⌘k)"},
    };
    for (const auto& reason : reasons) {
        SCOPED_TRACE(reason.word);
        const auto parsed = TourKeys::parse(reason.word);
        ASSERT_TRUE(std::holds_alternative<TourKeys::Refusal>(parsed));
        const std::string& told = std::get<TourKeys::Refusal>(parsed).reason;
        EXPECT_NE(told.find(reason.told), std::string::npos) << told;
    }
}

// What a named key types is what the panels read its press as carrying, so that a key the tour
// types is the key a window system hands over.
TEST(TourKeys, NamedKeysTypeWhatThePanelsReadThemAsCarrying) {
    const auto keys = std::get<std::vector<TourKey>>(
        TourKeys::parse("esc escape return enter space tab up down left right delete backspace"));
    for (const TourKey& key : keys) {
        SCOPED_TRACE(key.label);
        const QKeyEvent press(QEvent::KeyPress, key.qtKey, key.modifiers, QString::fromStdString(key.text));
        const KeyEvent read = keyEventFrom(press);
        EXPECT_EQ(read.characters, read.charactersIgnoringModifiers);
    }
}

using DesktopProgramTest = uitest::DesktopProgramRig;

TEST_F(DesktopProgramTest, SendAndArchiveTypedInAReplySendsItAndArchivesTheOriginal) {
    showAndWaitUntilReady();
    type(Qt::Key_R);
    // Until the reply is tied to its original the chord only sends: Mail titles a new reply a
    // moment after it opens, and the simulation shows that title a moment after its model.
    const auto replyTied = [this] {
        const sim::MailState state = program.simulated().mail.model().state();
        // `front()` needs a window, so the empty list is ruled out first; after that a front
        // window that isn't a compose window means the reply hasn't opened.
        if (state.windows.empty() ||
            !std::holds_alternative<sim::MailCompose>(state.windows.front().content)) {
            return false;
        }
        // The facade names a window by "w" and its number, so window 7 is looked up as "w7". The
        // node may not be there yet, hence the check of `reply` before it is dereferenced.
        const auto reply =
            program.simulated().mail.facade().node("w" + std::to_string(state.windows.front().id));
        return reply && program.engine().ties()->original(program.simulated().ax.element(*reply)).has_value();
    };
    ASSERT_TRUE(QTest::qWaitFor(replyTied, uitest::windowPatience));
    type(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return program.log().contents().find("\"sendAndArchive\"") != std::string::npos; },
        uitest::windowPatience));
    EXPECT_TRUE(QTest::qWaitFor(
        [this] {
            return mailboxOf("<plan-3@home.example>") == sim::MailboxPath{"Home", "Archive"};
        },
        uitest::windowPatience));
    const std::string log = program.log().contents();
    // Steps back to the newline before the match. On the log's first line `rfind` finds none and
    // returns `npos`, which plus one wraps to 0, the start of the text.
    const std::size_t start = log.rfind('\n', log.find("\"sendAndArchive\"")) + 1;
    // Both checks below read this one line, so another Command's result can't satisfy them. If no
    // newline ends it, `substr` stops at the end of the text.
    const std::string line = log.substr(start, log.find('\n', start) - start);
    EXPECT_NE(line.find("\"result\":\"succeeded\""), std::string::npos) << line;
    EXPECT_EQ(line.find("notArchived"), std::string::npos) << line;
}

/// A tour over the program, with what it printed.
struct Tour {
    // The text must parse, as `std::get` throws on a refusal. The callback keeps `this`, so a
    // `Tour` has to stay where it was made.
    Tour(DesktopProgram& program, std::string_view keys)
        : tour(program, std::get<std::vector<TourKey>>(TourKeys::parse(keys)), out,
               [this](int done) { status = done; }) {
        tour.start();
    }
    /// The printed lines once the tour ended, each cut to `width`.
    std::vector<std::string> lines(std::size_t width = 30) {
        // The wait runs Qt's event loop until the callback has stored a status. These are EXPECTs
        // because an ASSERT can't be used in a function that returns a value; after a timeout
        // `status` is still empty, which is unequal to 0 and fails too.
        EXPECT_TRUE(QTest::qWaitFor([&] { return status.has_value(); }, 4 * uitest::windowPatience));
        EXPECT_EQ(status, 0);
        std::istringstream printed(out.str());
        std::vector<std::string> cut;
        for (std::string line; std::getline(printed, line);) {
            // The width counts bytes, not characters: "⌘" takes three in UTF-8, so a line starting
            // with "⌘k" cut to 36 keeps 34 characters. The default of 30 covers the label padded
            // to 6, a space, the command padded to 22 and one more space.
            cut.push_back(line.substr(0, width));
        }
        return cut;
    }

    std::ostringstream out;
    std::optional<int> status;
    // Declared last so that `out` and `status`, which it writes to, exist before it and outlast
    // it.
    KeyTour tour;
};

TEST_F(DesktopProgramTest, TheTourPrintsEachKeyWithItsCommandAndLogLine) {
    // The g prints as a prefix, and the Command shows on the line of the i that completes it.
    Tour tour(program, "j g i");
    EXPECT_EQ(tour.lines(),
              (std::vector<std::string>{"j      next                   ", "g      (prefix: waits for the ",
                                        "i      goToInbox              "}));
    EXPECT_EQ(waitForMail([](const uitest::ShownMail& now) {
                  return now.title == "All Inboxes — Simulated Mail";
              }).title,
              "All Inboxes — Simulated Mail");
}

TEST_F(DesktopProgramTest, TheToursKeysAfterCommandKGoToThePaletteWhichArchives) {
    program.window().show();
    const std::string first = "Ada Byron — Re: Holiday plans";
    Tour tour(program, "⌘k arch return");
    const std::vector<std::string> lines = tour.lines(36);
    // One line for ⌘k, four for the letters of "arch" and one for return. The assertion stops the
    // test before `lines[5]` could be read out of range.
    ASSERT_EQ(lines.size(), 6u) << tour.out.str();
    EXPECT_EQ(lines[0], "⌘k     (a picker opened: the next ");
    EXPECT_EQ(lines[1], "a      (typed into the picker)");
    EXPECT_EQ(lines[5].substr(0, 29), "return archive               ");
    const uitest::ShownMail after = waitForMail(
        [&](const uitest::ShownMail& now) { return std::ranges::find(now.rows, first) == now.rows.end(); });
    EXPECT_EQ(std::ranges::find(after.rows, first), after.rows.end()) << ::testing::PrintToString(after);
}

TEST_F(DesktopProgramTest, TheToursEscapeInAPickerIsReportedAsClosingIt) {
    program.window().show();
    Tour tour(program, "⌘k esc");
    const std::vector<std::string> lines = tour.lines(60);
    EXPECT_EQ(lines, (std::vector<std::string>{"⌘k     (a picker opened: the next keys go to it)",
                                               "esc    (the picker closed)"}));
    EXPECT_FALSE(program.delegate().pickers()->isPresented());
}

// A person types the chord once the reply shows, titled with its original's subject.
TEST_F(DesktopProgramTest, TheToursSendAndArchiveWaitsForTheReplyItOpens) {
    program.window().show();
    Tour tour(program, "r ⌘⇧return");
    const std::vector<std::string> lines = tour.lines(60);
    ASSERT_EQ(lines.size(), 2U) << tour.out.str();
    EXPECT_TRUE(lines[0].starts_with("r      reply ")) << lines[0];
    // Typed as "⌘⇧return", printed as "⇧⌘return". That label has 8 characters, over the column's
    // 6, so one space follows it without padding.
    EXPECT_TRUE(lines[1].starts_with("⇧⌘return sendAndArchive ")) << lines[1];
    EXPECT_TRUE(QTest::qWaitFor(
        [this] {
            return mailboxOf("<plan-3@home.example>") == sim::MailboxPath{"Home", "Archive"};
        },
        uitest::windowPatience));
}

// Letters typed once the reply shows reach it, while the engine still lets keys pass to Mail after
// the reply moved the keyboard: the tour says so, however long Mail holds them.
TEST_F(DesktopProgramTest, TheToursLettersForAReplyAreReportedAsGoneToMail) {
    program.window().show();
    Tour tour(program, "r hi");
    const std::vector<std::string> lines = tour.lines(60);
    ASSERT_EQ(lines.size(), 3U) << tour.out.str();
    EXPECT_TRUE(lines[0].starts_with("r      reply ")) << lines[0];
    EXPECT_EQ(lines[1], "h      (no Command: the key went to Mail)");
    EXPECT_EQ(lines[2], "i      (no Command: the key went to Mail)");
    // The tour may end before Mail has applied the letters, so the body is waited for. Comparing
    // its start leaves room for text after them.
    EXPECT_TRUE(QTest::qWaitFor(
        [this] {
            const sim::MailState state = program.simulated().mail.model().state();
            const auto* reply = state.windows.empty()
                                    ? nullptr
                                    : std::get_if<sim::MailCompose>(&state.windows.front().content);
            return reply != nullptr && reply->body.starts_with("hi");
        },
        uitest::windowPatience))
        << "the letters are in the reply";
}

/// The start of the line a Command's key prints, as far as `TwentyTours` compares it.
std::string ran(std::string_view key, std::string_view command) {
    // For "c" the columns take 30 bytes and `{"command"` the other 10. "⌘return" is a character
    // wider than its column and "⌘" takes three bytes, so there 33 go before the brace and the cut
    // leaves `{"comma`. `play` cuts the printed lines to the same 40.
    return fmt::format("{:<6} {:<22} {{\"command\"", key, command).substr(0, 40);
}

// A person types on once each key has shown what it did, however busy the machine; twenty tours in a
// row, beside whatever else the suite runs.
struct TwentyTours : DesktopProgramTest {
    void play(std::string_view keys, const std::vector<std::string>& lines) {
        // The twenty tours share one program, and each later one begins in the state the one
        // before left, so `keys` must bring the program back to where they can be typed again.
        program.window().show();
        for (int run = 0; run < 20; ++run) {
            SCOPED_TRACE(run);
            Tour tour(program, keys);
            ASSERT_EQ(tour.lines(40), lines) << tour.out.str();
        }
    }
};

// ⌘Return once the window c opens shows in Mail's Accessibility interface, which the engine reads.
TEST_F(TwentyTours, CommandReturnSendsTheMessageCOpened) {
    play("c ⌘return", {ran("c", "compose"), ran("⌘return", "send")});
}

// Esc, pressed at once, leaves the search field / gave the keyboard; the j after it moves in the list.
TEST_F(TwentyTours, JAfterEscapeLeftTheSearchFieldRunsNext) {
    play("/ esc j j", {ran("/", "search"), "esc    (no Command: the key went to Mail", ran("j", "next"),
                       ran("j", "next")});
}

TEST_F(DesktopProgramTest, TheToursQuestionMarkOpensTheHelp) {
    program.window().show();
    Tour tour(program, "?");
    EXPECT_EQ(tour.lines(), (std::vector<std::string>{"?      showHelp               "}));
    EXPECT_NE(shown<HelpWindow>(), nullptr);
}

TEST_F(DesktopProgramTest, TheTourReportsCommandsFromTheEngineWhenTheLogCannotBeWritten) {
    // A directory where the log file belongs makes writing it fail, so the names have to come from
    // elsewhere than the log.
    std::filesystem::create_directories(program.log().fileURL());
    Tour tour(program, "j e");
    // The lines come to 58 bytes, 30 of columns and 28 of remark, so a width of 60 compares them
    // whole.
    EXPECT_EQ(tour.lines(60), (std::vector<std::string>{
                                  fmt::format("{:<6} {:<22} (no line in the Command Log)", "j", "next"),
                                  fmt::format("{:<6} {:<22} (no line in the Command Log)", "e", "archive")}));
}

/// The program as the build made it, run to its end on the offscreen platform with a private home
/// that `prepare` may fill first.
struct ProgramRun {
    // `home` is declared before `copy`, so `prepared` can fill it before the process is started
    // with it.
    explicit ProgramRun(const QStringList& arguments,
                        const std::function<void(const std::filesystem::path&)>& prepare = {})
        : copy(prepared(home, prepare), arguments) {
        EXPECT_TRUE(process.waitForFinished(4 * uitest::windowPatience));
        out = process.readAllStandardOutput().toStdString();
        errors = process.readAllStandardError().toStdString();
    }
    /// `home`'s path, once `prepare` has filled it.
    static std::filesystem::path prepared(const TemporaryFolder& home,
                                          const std::function<void(const std::filesystem::path&)>& prepare) {
        if (prepare) {
            prepare(home.path());
        }
        return home.path();
    }
    /// How often `text` stands in the standard error.
    std::size_t told(std::string_view text) const {
        std::size_t count = 0;
        // Searching on from one past each match also counts overlapping ones: "aa" stands twice in
        // "aaa".
        for (std::size_t at = errors.find(text); at != std::string::npos; at = errors.find(text, at + 1)) {
            ++count;
        }
        return count;
    }

    TemporaryFolder home;
    uitest::ProgramCopy copy;
    QProcess& process = copy.process;
    std::string out;
    std::string errors;
};

TEST(KestrovaKeys, AWordThatNamesNoKeyIsRefusedBeforeAnythingIsTypedAndToldAsATerminalShowsIt) {
    const struct {
        std::string keys;
        // The last row's word is cut to 80 characters, "ctrl+" and 75 of the q's. The control
        // characters of the second are written out, so a terminal shows them instead of obeying
        // them.
        std::string told;
    } cases[] = {
        {"j ctrl+k", "cannot type \"ctrl+k\""},
        {"j \x1b]0;owned\x07\x1b[2J", "cannot type \"\\u{1b}]0;owned\\u{7}\\u{1b}[2J\": "},
        {"j ctrl+" + std::string(100'000, 'q'), "cannot type \"ctrl+" + std::string(75, 'q') + "\"…: "},
    };
    for (const auto& [keys, told] : cases) {
        SCOPED_TRACE(told);
        ProgramRun run({"--keys", QString::fromStdString(keys)});
        EXPECT_EQ(run.process.exitCode(), 2);
        // Each text starts with a valid j; the empty output shows that it wasn't played before the
        // refusal.
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.told(told), 1u) << run.errors.substr(0, 400);
        // Bounds the whole of standard error, so the 100,000 letters can't appear elsewhere in it.
        EXPECT_LT(run.errors.size(), 400u);
    }
}

TEST(KestrovaKeys, TheTourPrintsItsLinesWithoutTheOffscreenPlatformsWarnings) {
    ProgramRun run({"--keys", "j"});
    EXPECT_EQ(run.process.exitCode(), 0) << run.errors;
    EXPECT_EQ(run.out.substr(0, 29), "j      next                  ") << run.out;
    EXPECT_EQ(run.told("This plugin does not support"), 0u) << run.errors;
}

TEST(KestrovaKeys, TheSnoozeKeysReportThePickerAtOnceAndTheSnoozeOnReturn) {
    ProgramRun run({"--keys", "b tomorrow space 9am return"});
    EXPECT_EQ(run.process.exitCode(), 0) << run.errors;
    std::istringstream printed(run.out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(printed, line);) {
        lines.push_back(line);
    }
    // b, the 8 letters of "tomorrow", the space, the 3 characters of "9am" and return make 14 keys
    // and so 14 lines.
    ASSERT_EQ(lines.size(), 14u) << run.out;
    EXPECT_EQ(lines.front(), "b      (a picker opened: the next keys go to it)");
    EXPECT_EQ(lines[1], "t      (typed into the picker)");
    EXPECT_EQ(lines.back().substr(0, 30), "return snooze                 ");
    EXPECT_NE(lines.back().find("\"result\":\"succeeded\""), std::string::npos) << lines.back();
}

TEST(KestrovaKeys, ACommandLogThatCannotBeWrittenIsToldOnceAndTheTourStillNamesTheCommands) {
    ProgramRun run({"--keys", "k e"}, [](const std::filesystem::path& home) {
        std::filesystem::create_directories(home / "state" / "Kestrova" / "commands.jsonl");
    });
    EXPECT_EQ(run.process.exitCode(), 0) << run.errors;
    // Two Commands run but the failure is told once, so a longer tour need not repeat it.
    EXPECT_EQ(run.told("Kestrova: Command Log write failed: "), 1u) << run.errors;
    for (const std::string_view command : {"previous", "archive"}) {
        EXPECT_NE(run.out.find(fmt::format("{:<22} (no line in the Command Log)", command)),
                  std::string::npos)
            << run.out;
    }
}

TEST(KestrovaKeys, ADamagedSettingsFileIsKeptAsideWithOneLineNamingIt) {
    ProgramRun run({"--keys", "j"}, [](const std::filesystem::path& home) {
        std::filesystem::create_directories(home / "config" / "Kestrova");
        // The stream is a temporary and closes at the end of the statement, so the text is written
        // before the program starts.
        std::ofstream(home / "config" / "Kestrova" / "org.tallowmere.Kestrova.plist") << "not settings";
    });
    EXPECT_EQ(run.process.exitCode(), 0) << run.errors;
    EXPECT_EQ(run.told("org.tallowmere.Kestrova.plist.bad"), 1u) << run.errors;
    // The private home lasts as long as `run`, so the file can be looked for after the process has
    // ended.
    EXPECT_TRUE(std::filesystem::exists(run.home.path() / "config" / "Kestrova" /
                                        "org.tallowmere.Kestrova.plist.bad"));
}

} // namespace
} // namespace kestrova::ui
