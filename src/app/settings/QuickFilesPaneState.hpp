#pragma once

// What the Quick Filing pane shows: a row per filing shortcut with its warnings, the new
// shortcut while its key is recorded, the add row and the mailbox chooser, worked out from the
// pane model's published state on every drawing.

#include "app/settings/FlagChoice.hpp"
#include "app/settings/KeyChipState.hpp"
#include "app/settings/RecordingLine.hpp"
#include "core/filing/QuickFile.hpp"
#include "core/mail/MailboxEntry.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

class QuickFilesPaneModel;

/// One stored filing shortcut.
struct QuickFileRowState {
    static constexpr std::string_view removeHelp = "Remove this filing shortcut";
    static constexpr std::string_view chooseAgain = "Choose Again…";
    static constexpr std::string_view actionTitle = "Action";
    static constexpr std::string_view flagTitle = "Flag";
    static constexpr std::string_view marksReadTitle = "Mark as read";

    QuickFile quickFile{};
    KeyChipState chip{};
    /// The collapsed mailbox path.
    std::string path{};
    std::string removeName{};
    std::optional<RecordingLine> recording{};
    /// The keymap gives the key to another shortcut.
    std::optional<std::string> keyTakenNote{};
    /// Mail no longer lists the mailbox.
    std::optional<std::string> missingNote{};
    bool chooseAgainEnabled = true;

    bool operator==(const QuickFileRowState&) const = default;
};

/// The shortcut being added, while its key is recorded.
struct NewQuickFileRowState {
    static constexpr std::string_view cancelHelp = "Don’t add this filing shortcut";

    MailboxEntry entry;
    KeyChipState chip{};
    std::string path{};
    std::string cancelName{};
    RecordingLine recording{};

    bool operator==(const NewQuickFileRowState&) const = default;
};

struct QuickFilesPaneState {
    static constexpr std::string_view header = "Quick Filing";
    static constexpr std::string_view empty = "No filing shortcuts yet.";
    static constexpr std::string_view addTitle = "Add a filing shortcut";
    static constexpr std::string_view addNote =
        "Pick a mailbox, then a key that files the selected messages there.";
    static constexpr std::string_view addButton = "Add Filing Shortcut…";

    /// The mailbox chooser and what it is open for.
    struct Chooser {
        std::string header{};
        std::vector<MailboxEntry> entries{};
        bool operator==(const Chooser&) const = default;
    };

    bool showsEmpty = false;
    std::vector<QuickFileRowState> rows{};
    std::optional<NewQuickFileRowState> newRow{};
    bool spinner = false;
    bool addEnabled = true;
    std::optional<std::string> message{};
    std::optional<Chooser> chooser{};
    /// "No Flag", then the seven colours.
    std::vector<FlagChoice> flagChoices{};

    static QuickFilesPaneState of(const QuickFilesPaneModel& model);

    bool operator==(const QuickFilesPaneState&) const = default;
};

} // namespace kestrova
