/*
 * Checks the built-in Gmail and Superhuman key tables and the static Keymap lookups over the Gmail
 * one. The table tests read CommandTables directly, while the lookup test goes the way a key press
 * does: Keymap::command for a single key, or Keymap::prefix and then Keymap::commandAfterPrefix
 * for a two-key sequence. The last test ties both sides together by requiring the character set to
 * cover the keys found in the table.
 */
#include "core/keymap/BaseKeymaps.hpp"

#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kestrova {
namespace {

// Flattens a table to binding texts such as "o" or "Return", so a failed comparison is readable
// and list order still counts. A command with an empty list gets no entry, because result[command]
// runs only inside the inner loop.
std::map<Command, std::vector<std::string>> textsByCommand(const BindingTable& table) {
    std::map<Command, std::vector<std::string>> result;
    for (const auto& [command, list] : table) {
        for (const KeyBinding& binding : list) {
            result[command].push_back(binding.text());
        }
    }
    return result;
}

TEST(BaseKeymaps, KeyTablesHaveTheirDocumentedSizes) {
    EXPECT_EQ(CommandTables::gmailKeys().size(), 34u);
    EXPECT_EQ(CommandTables::gmailPrefixes().at("g").size(), 8u);
    EXPECT_EQ(CommandTables::gmailPrefixes().at("*").size(), 2u);
    EXPECT_EQ(CommandTables::superhumanKeys().size(), 24u);
    EXPECT_EQ(CommandTables::superhumanPrefixes().at("g").size(), 9u);
    EXPECT_EQ(CommandTables::superhumanPrefixes().at("*").size(), 2u);
}

TEST(BaseKeymaps, SuperhumanSpecialKeysDependOnTheContext) {
    const SpecialKeyTable& specials = CommandTables::superhumanSpecialKeys();
    const std::map<CommandContext, Command> returnKey{{CommandContext::messageList, Command::openMessage},
                                                      {CommandContext::readingPane, Command::replyAll}};
    const std::map<CommandContext, Command> escapeKey{{CommandContext::messageList, Command::deselectAll},
                                                      {CommandContext::readingPane, Command::returnToList}};
    EXPECT_EQ(specials.size(), 2u);
    EXPECT_EQ(specials.at(KeyBinding::returnKey()), returnKey);
    EXPECT_EQ(specials.at(KeyBinding::escapeKey()), escapeKey);
    EXPECT_TRUE(CommandTables::specialKeys(BaseKeymap::gmail).empty());
    EXPECT_TRUE(CommandTables::specialKeys(BaseKeymap::none).empty());
}

TEST(BaseKeymaps, ASpecialKeyReachesEachDistinctCommandOnce) {
    // Both contexts name openMessage, so adding Return once per context would give {"o", "Return",
    // "Return"}. The expected list has it once, after the plain key.
    const SpecialKeyTable specials{{KeyBinding::returnKey(),
                                    {{CommandContext::messageList, Command::openMessage},
                                     {CommandContext::readingPane, Command::openMessage}}}};
    const std::map<Command, std::vector<std::string>> expected{{Command::openMessage, {"o", "Return"}}};
    EXPECT_EQ(textsByCommand(CommandTables::table({{"o", Command::openMessage}}, {}, specials)), expected);
}

TEST(BaseKeymaps, KeymapLooksUpTheBuiltInGmailTables) {
    const auto press = [](std::string character, Modifiers modifiers = {}) {
        return KeyInput{.character = std::move(character), .modifiers = modifiers, .isRepeat = false};
    };
    EXPECT_EQ(Keymap::command(press("j")), Command::next);
    EXPECT_EQ(Keymap::command(press("R", Modifiers::shift)), Command::reply);
    EXPECT_EQ(Keymap::command(press("j", Modifiers::command)), std::nullopt);
    // Shift does not fall back to the lower-case key: "J" finds nothing although "j" is bound,
    // while "R" is bound itself.
    EXPECT_EQ(Keymap::command(press("J", Modifiers::shift)), std::nullopt);
    EXPECT_EQ(Keymap::prefix(press("g")), "g");
    EXPECT_EQ(Keymap::prefix(press("*", Modifiers::shift)), "*");
    EXPECT_EQ(Keymap::prefix(press("g", Modifiers::function)), std::nullopt);
    EXPECT_EQ(Keymap::prefix(press("j")), std::nullopt);
    EXPECT_EQ(Keymap::commandAfterPrefix("g", press("i")), Command::goToInbox);
    EXPECT_EQ(Keymap::commandAfterPrefix("*", press("i")), std::nullopt);
    // A first key that is no prefix gives no command instead of failing.
    EXPECT_EQ(Keymap::commandAfterPrefix("j", press("i")), std::nullopt);
    EXPECT_EQ(Keymap::commandAfterPrefix("g", press("i", Modifiers::option)), std::nullopt);
}

TEST(BaseKeymaps, KeymapCharactersHoldEveryGmailKeyPrefixAndSecondKey) {
    const std::set<std::string>& characters = Keymap::characters();
    for (const auto& [character, command] : Keymap::gmail()) {
        EXPECT_TRUE(characters.contains(character)) << character;
    }
    // The loop above covers the entries of gmail(); this list adds both prefixes and second keys
    // such as the i of "g i".
    for (const char* key : {"g", "*", "i", "t", "a"}) {
        EXPECT_TRUE(characters.contains(key)) << key;
    }
    EXPECT_FALSE(characters.contains("h"));
}

} // namespace
} // namespace kestrova
