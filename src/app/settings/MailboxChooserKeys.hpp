#pragma once

// The keys of the mailbox chooser's search field, taken as a picker's field takes them: ↑ and ↓
// (Page Up and Page Down by a few rows) move a highlight over the listed rows, Return picks the
// highlighted row and Escape cancels; every other key edits the search text. Tab is left to the
// window, which moves the keyboard to "Cancel" and the rows.

#include "app/panels/FieldCommand.hpp"
#include "app/pickers/PickerKeys.hpp"

#include <functional>
#include <optional>

namespace kestrova {

class MailboxChooserKeys {
public:
    /// About the rows the chooser's list shows at once.
    static constexpr int pageStep = 6;
    static constexpr PickerKeyRules keyRules{{.page = pageStep}, std::nullopt};

    struct Actions {
        /// The highlight moved to this row.
        std::function<void(int row)> highlight;
        /// Return on the highlighted row.
        std::function<void(int row)> choose;
        /// Escape.
        std::function<void()> cancel;
    };

    explicit MailboxChooserKeys(Actions actions);
    // The picker keys' actions hold this object.
    MailboxChooserKeys(const MailboxChooserKeys&) = delete;
    MailboxChooserKeys& operator=(const MailboxChooserKeys&) = delete;

    /// A new ranking of this many rows: its first row is highlighted, none when it is empty.
    void listed(int rows);
    std::optional<int> highlighted() const { return highlighted_; }
    /// A key of the search field; false for one left to the field.
    bool fieldCommand(FieldCommand command) const { return keys_.fieldCommand(command); }

private:
    void move(int step);
    void pick() const;

    Actions actions_;
    PickerKeys keys_;
    int rows_ = 0;
    std::optional<int> highlighted_;
};

} // namespace kestrova
