/*
 * Keeps the combo box's rows parallel to `choices_`, so a row's index is also the index of its
 * choice. Call `setChoices` before `setSelected`, since the selection is looked up in the stored
 * choices.
 */
#include "ui/settings/FlagPicker.hpp"

#include "ui/settings/FormLabel.hpp"

#include <algorithm>

namespace kestrova::ui {

FlagPicker::FlagPicker(std::function<void(std::optional<FlagColor>)> chosen, QWidget* parent)
    : QComboBox(parent) {
    // `activated` fires for the user's choice only, unlike `currentIndexChanged`, which
    // `setSelected` would also set off.
    connect(this, &QComboBox::activated, this, [this, chosen = std::move(chosen)](int index) {
        chosen(choices_.at(static_cast<std::size_t>(index)).color);
    });
}

void FlagPicker::setChoices(const std::vector<FlagChoice>& choices) {
    if (choices == choices_) {
        return;
    }
    choices_ = choices;
    // Trims from the end, so the rows that stay keep their indexes: going from 5 choices to 3
    // removes rows 4 and 3, then retitles 0 to 2.
    while (count() > static_cast<int>(choices_.size())) {
        removeItem(count() - 1);
    }
    for (std::size_t index = 0; index < choices_.size(); ++index) {
        const QString title = qString(choices_[index].title);
        if (count() <= static_cast<int>(index)) {
            addItem(title);
        } else {
            setItemText(static_cast<int>(index), title);
        }
    }
}

void FlagPicker::setSelected(std::optional<FlagColor> color) {
    const auto found = std::find_if(choices_.begin(), choices_.end(),
                                    [color](const FlagChoice& choice) { return choice.color == color; });
    // A colour that no choice carries gives -1, which leaves the box with nothing selected.
    setCurrentIndex(found == choices_.end() ? -1 : static_cast<int>(found - choices_.begin()));
}

} // namespace kestrova::ui
