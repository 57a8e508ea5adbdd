/*
 * Exercises the model behind the archive mailbox setting against a fake mail reader and a settings
 * store. A read either answers at once or stays pending until the test answers it, which lets the
 * state in between be checked. A good answer fills the mailbox list, a failed one sets a message,
 * and choosing a mailbox stores its path and drops the list.
 */
#include "app/settings/ArchiveMailboxModel.hpp"

#include "support/app/QuickFileFixtures.hpp"
#include "support/app/SettingsModelRig.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using fixtures::entry;
using fixtures::SettingsModelRig;

TEST(ArchiveMailboxModel, ChoosingNoArchiveMailboxStoresNoneAndClosesTheChooser) {
    SettingsModelRig rig;
    ArchiveMailboxModel& model = *rig.make().archiveMailbox;
    rig.reads->answerAtOnce = true;
    rig.reads->atOnce = std::vector{entry({"Archive"})};
    model.chooseArchiveMailbox(entry({"On My Mac", "Old"}));
    EXPECT_EQ(rig.store->current().archiveMailbox, (std::vector<std::string>{"On My Mac", "Old"}));

    // Loads a list first, so that the final check shows the choice removing it and not a list that
    // was never there.
    model.readMailboxes();
    ASSERT_TRUE(model.mailboxes());
    model.chooseArchiveMailbox(std::nullopt);
    EXPECT_EQ(rig.store->current().archiveMailbox, std::nullopt);
    EXPECT_EQ(model.mailboxes(), std::nullopt);
}

// An empty list counts as a failed read, just like no answer. With no answer, the message depends
// on whether Accessibility is granted.
TEST(ArchiveMailboxModel, AReadRunsOnceAtATimeAndEachAnswerGivesItsMessage) {
    const std::vector<MailboxEntry> earlier{entry({"Inbox"})};
    static const struct {
        const char* name;
        bool trusted;
        SettingsMailReads::Mailboxes answer;
        std::optional<std::string> message;
    } cases[] = {
        {"untrusted", false, std::nullopt, "Kestrova needs Accessibility to read Mail’s mailboxes."},
        {"Mail not running", true, std::nullopt, "Open Mail, then choose again."},
        {"unreadable", true, std::vector<MailboxEntry>{},
         "Couldn’t read Mail’s mailboxes. Show Mail’s sidebar, then try again."},
        {"a list", true, std::vector{entry({"Work", "Receipts"})}, std::nullopt},
    };
    for (const auto& test : cases) {
        SettingsModelRig rig;
        rig.fake.setTrusted(test.trusted);
        ArchiveMailboxModel& model = *rig.make().archiveMailbox;
        rig.reads->answerAtOnce = true;
        rig.reads->atOnce = earlier;
        model.readMailboxes();
        // The first read has left the earlier list in the model. From here answers wait, so the
        // next read stays in progress.
        rig.reads->answerAtOnce = false;

        model.readMailboxes();
        model.readMailboxes();
        // Two, not three: the read that loaded the earlier list and the first of the two calls
        // above.
        EXPECT_EQ(rig.reads->mailboxReads, 2) << test.name << ": the second call returns at once";
        EXPECT_TRUE(model.readingMailboxes()) << test.name;
        fixtures::FakeMailReads::answer(rig.reads->pendingMailboxes, test.answer);
        EXPECT_FALSE(model.readingMailboxes()) << test.name;
        EXPECT_EQ(model.mailboxMessage(), test.message) << test.name;
        EXPECT_EQ(model.mailboxes(), test.message ? earlier : test.answer)
            << test.name << ": a failed read keeps the previous list";
    }
}

} // namespace
} // namespace kestrova
