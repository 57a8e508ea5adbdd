#pragma once

// What the Behavior pane shows: its sections for the running system, the flag choices in Mail's
// names, and the notes that name the user's actual keys, worked out afresh on every drawing.

#include "app/settings/FlagChoice.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

class SettingsModel;
class SystemStateModel;

struct BehaviorPaneState {
    enum class Section {
        afterCommand,
        replying,
        replyLater,
        unsubscribeBlock,
        prefixKeys,
        goToArchive,
        snooze
    };

    static constexpr std::string_view afterArchiveTitle = "After archiving, show";
    static constexpr std::string_view olderMessage = "The older message";
    static constexpr std::string_view newerMessage = "The newer message";
    static constexpr std::string_view inboxZeroTitle = "Inbox Zero mode";
    static constexpr std::string_view inboxZeroNote =
        "In an inbox, the Toast says how many messages are left, and “Inbox Zero” when none are.";
    static constexpr std::string_view replyKeyTitle = "Reply key";
    static constexpr std::string_view replyChoice = "Reply";
    static constexpr std::string_view replyAllChoice = "Reply all";
    static constexpr std::string_view flagTitle = "Flag";
    static constexpr std::string_view archivesTitle = "Archive when setting aside";
    static constexpr std::string_view archivesNote = "The message leaves the inbox and waits under its flag.";
    static constexpr std::string_view prefixTitle = "Show second keys after g or *";
    static constexpr std::string_view prefixNote =
        "A strip at the bottom of Mail’s window lists the keys that can follow.";

    /// In the pane's order; the Snooze section only on a system that has its hint.
    std::vector<Section> sections{};
    std::string afterArchiveNote{};
    std::string replyKeyNote{};
    std::string replyLaterNote{};
    std::vector<FlagChoice> flagChoices{};
    /// The Unsubscribe & Block section's two texts.
    std::string unsubscribeNote{};
    std::string filteringNote{};
    std::optional<std::string> snoozeHint{};

    static BehaviorPaneState of(const SettingsModel& model, const SystemStateModel& system,
                                int macOSMajorVersion);

    bool operator==(const BehaviorPaneState&) const = default;
};

std::string_view title(BehaviorPaneState::Section section);

} // namespace kestrova
