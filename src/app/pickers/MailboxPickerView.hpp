#pragma once

// What the mailbox picker's controller needs of its panel besides what every picker needs: the
// title and the list of matches with the status line. Its picker takes double clicks; a single
// click only selects.

#include "app/pickers/MailboxRows.hpp"
#include "app/pickers/PickerView.hpp"

#include <memory>
#include <optional>
#include <string>

namespace kestrova {

class MailboxPickerView : public PickerView {
public:
    virtual void setTitle(const std::string& title) = 0;
    /// Shows the matches, or the status line instead when `status` is given, and highlights a row.
    /// The panel keeps the matches until the next `show` and asks them only for the rows it draws.
    virtual void show(std::shared_ptr<const MailboxRows> matches, const std::optional<std::string>& status,
                      std::optional<int> highlight) = 0;
    virtual std::optional<int> selectedRow() const = 0;

    /// The empty space above the first row and below the last, as the list measured it.
    virtual double listInset() const = 0;
};

} // namespace kestrova
