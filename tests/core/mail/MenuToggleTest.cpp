/*
 * Checks how the title a menu item shows right now is traced back to one state of a toggle. Each
 * test builds a small string table, hands it to MenuToggle::choose with the states and the title,
 * and compares the toast of the chosen state. No answer is a valid result here, and the tests pin
 * when it is due: the title is absent or unknown, or the strings leave the states without distinct
 * titles.
 */
#include "core/mail/MenuToggle.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {
namespace {

const std::vector<MenuToggleTitle> muteStates{{{MailString::mute, MailString::muteNibTitle}, "Muted"},
                                              {{MailString::unmute}, "Unmuted"}};

MailStrings stringsWith(std::map<MailString, std::string> values) {
    return MailStrings{"en", std::move(values), {}};
}

// Reduces the chosen state to its toast. The toasts within a list differ, so the text alone tells
// which state was picked, and nullopt stands for no choice.
std::optional<std::string> chosenToast(const std::vector<MenuToggleTitle>& states,
                                       std::optional<std::string> title, const MailStrings& strings) {
    const auto state = MenuToggle::choose(states, title, strings);
    return state ? std::optional(state->successToast) : std::nullopt;
}

TEST(MenuToggleChoose, PicksTheOneStateTheLiveTitleShows) {
    const MailStrings english = stringsWith({{MailString::mute, "Mute"},
                                             {MailString::muteNibTitle, "Mute Thread"},
                                             {MailString::unmute, "Unmute"}});
    // Titles need not be equal byte for byte: a trailing ellipsis and a leading right-to-left mark
    // are both ignored.
    const struct {
        std::optional<std::string> title;
        std::optional<std::string> toast;
    } cases[] = {
        {"Mute", "Muted"},           {"Mute Thread\u2026", "Muted"}, // the second string of a state
        {"\u200FUnmute", "Unmuted"}, {"Pause", std::nullopt},        {std::nullopt, std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(chosenToast(muteStates, testCase.title, english), testCase.toast)
            << testCase.title.value_or("<none>");
    }
}

TEST(MenuToggleChoose, AnswersNothingWhenStringsCannotTellTheStates) {
    EXPECT_EQ(chosenToast(muteStates, "Mute", stringsWith({})), std::nullopt);
    // A language whose Mute and Unmute read alike shows both states under one title.
    const MailStrings alike = stringsWith({{MailString::mute, "Ton"}, {MailString::unmute, "Ton"}});
    EXPECT_EQ(chosenToast(muteStates, "Ton", alike), std::nullopt);
    // A state without strings is skipped, not matched.
    const std::vector<MenuToggleTitle> withEmpty{{{}, "Never"}, {{MailString::unmute}, "Unmuted"}};
    // The empty state comes first, so if it matched, the toast would be "Never".
    EXPECT_EQ(chosenToast(withEmpty, "Unmute", stringsWith({{MailString::unmute, "Unmute"}})), "Unmuted");
}

} // namespace
} // namespace kestrova
