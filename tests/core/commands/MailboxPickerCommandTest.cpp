/*
 * Checks that picker modes parse from their exact names only and that each maps to its command,
 * where goTo becomes goToMailbox and the other two keep their names.
 */
#include "core/commands/MailboxPickerCommand.hpp"

#include <gtest/gtest.h>
#include <optional>

namespace kestrova {
namespace {

TEST(MailboxPickerCommandTest, ModesReadExactNamesAndMapToCommands) {
    EXPECT_EQ(fromRawValue<MailboxPickerMode>("goTo"), MailboxPickerMode::goTo);
    EXPECT_EQ(fromRawValue<MailboxPickerMode>("GoTo"), std::nullopt);
    EXPECT_EQ(command(MailboxPickerMode::moveTo), Command::moveTo);
    EXPECT_EQ(command(MailboxPickerMode::copyTo), Command::copyTo);
    EXPECT_EQ(command(MailboxPickerMode::goTo), Command::goToMailbox);
}

} // namespace
} // namespace kestrova
