/*
 * Checks message links in both directions: URLs handed to the delegate must select their message
 * in the simulated Mail, and Copy Message Link must put the selected messages' links on the
 * clipboard. SetUp gives that Command a key and puts known text on the clipboard, by which a copy
 * that failed is told from one that worked. Outcomes are read from Mail's selection, the toast and
 * the clipboard.
 */
#include "core/links/MessageLink.hpp"
#include "ui/desktop/DesktopProgramRig.hpp"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace kestrova::ui {
namespace {

using sim::MailScenario;

std::string clipboard() {
    return QGuiApplication::clipboard()->text().toStdString();
}

struct DesktopMessageLinks : uitest::DesktopProgramRig {
    void SetUp() override {
        DesktopProgramRig::SetUp();
        // Copy Message Link has no key of its own.
        ASSERT_TRUE(program.delegate().settings()->update([](KestrovaSettings& settings) {
            // Overrides are kept per keymap, so the key goes under the one the settings currently
            // name.
            settings.keyOverrides[settings.keymap].bindings[Command::copyMessageLink] = {
                *KeyBinding::fromText("q")};
        }));
        QGuiApplication::clipboard()->setText("held before");
        showAndWaitUntilReady();
    }
    void select(std::vector<std::string> messageIds) {
        program.simulated().mail.model().select(MailScenario::viewer, std::move(messageIds));
    }
    /// Types Copy Message Link's key and waits for the toast that tells the result.
    std::optional<std::string> copyLinks() {
        // The log's length in characters, not a count of lines. Searching from there skips earlier
        // entries, so a second copy in the same test is not taken for done because of the first
        // one's line.
        const std::size_t linesBefore = program.log().contents().size();
        type(Qt::Key_Q);
        // An EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return program.log().contents().find("copyMessageLink", linesBefore) != std::string::npos;
            },
            uitest::windowPatience));
        return toastShown();
    }
};

TEST_F(DesktopMessageLinks, ALinkOpensItsMessageInTheSimulatedMail) {
    // The web address comes first and must be passed over without a toast and without keeping the
    // message link from opening.
    program.delegate().open({"https://example.com/", MessageLink::link("<lunch@work.example>")});
    EXPECT_EQ(selection(), std::vector<std::string>{"<lunch@work.example>"});
    EXPECT_EQ(std::get<sim::MailViewer>(
                  program.simulated().mail.model().state().window(MailScenario::viewer)->content)
                  .shownMailbox,
              (sim::MailboxPath{"Work", "Inbox"}));
    EXPECT_EQ(toastShown(), std::nullopt);
}

TEST_F(DesktopMessageLinks, AMalformedLinkOpensNothing) {
    // Without a toast the URL is ignored in silence; with one the person is told. In "%zz" the
    // letters are not hexadecimal digits, so it is no valid escape.
    static const struct {
        const char* url;
        std::optional<std::string> toast;
    } cases[] = {
        {"kestrova://message/lunch%40work.example\n", std::nullopt},
        {"kestrova://message/lunch work", std::nullopt},
        {"kestrova://settings/lunch%40work.example", std::nullopt},
        {"kestrova://message/lunch%zzwork", "Can't open link"},
        {"kestrova://message/lunch/work", "Can't open link"},
    };
    const std::vector<std::string> before = selection();
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.url);
        // The last two cases give the same text, so only a changed serial shows that the second of
        // them raised a toast of its own.
        const int serial = program.delegate().feedback()->slot().serial;
        program.delegate().open({entry.url});
        EXPECT_EQ(selection(), before);
        EXPECT_EQ(program.delegate().feedback()->slot().serial != serial, entry.toast.has_value());
        if (entry.toast) {
            EXPECT_EQ(toastShown(), entry.toast);
        }
    }
}

TEST_F(DesktopMessageLinks, CopyMessageLinkPutsTheSelectedMessagesLinksOnTheClipboard) {
    EXPECT_EQ(copyLinks(), "Copied link");
    EXPECT_EQ(clipboard(), "kestrova://message/plan-3%40home.example");

    select({"<plan-3@home.example>", "<news@club.example>", "<bill@shop.example>"});
    EXPECT_EQ(copyLinks(), "Copied 3 links");
    // Links follow the order of the selection, one to a line with no newline after the last. Each
    // drops the identifier's angle brackets and writes @ as %40.
    EXPECT_EQ(clipboard(),
              "kestrova://message/plan-3%40home.example\nkestrova://message/news%40club.example\n"
              "kestrova://message/bill%40shop.example");
}

TEST_F(DesktopMessageLinks, AFailedCopyLeavesTheClipboardAndSaysWhy) {
    program.simulated().scripts.setAutomation(platform::AutomationStatus::denied);
    EXPECT_EQ(copyLinks(),
              "Allow Kestrova to control Mail in System Settings › Privacy & Security › Automation");
    EXPECT_EQ(clipboard(), "held before");

    // Access is granted again so that the empty selection is the only reason left for the copy to
    // fail.
    program.simulated().scripts.setAutomation(platform::AutomationStatus::granted);
    select({});
    EXPECT_EQ(copyLinks(), "Select a message first");
    EXPECT_EQ(clipboard(), "held before");
}

} // namespace
} // namespace kestrova::ui
