#pragma once

#include "app/settings/FlagChoice.hpp"

#include <QComboBox>
#include <functional>
#include <optional>
#include <vector>

namespace kestrova::ui {

/// A pop-up of flag choices, titled in Mail's names once Mail has given them. Only the user's
/// choice calls back; showing a value does not.
class FlagPicker final : public QComboBox {
public:
    explicit FlagPicker(std::function<void(std::optional<FlagColor>)> chosen, QWidget* parent = nullptr);

    /// Retitles the choices in place, so an open pop-up keeps its place.
    void setChoices(const std::vector<FlagChoice>& choices);
    void setSelected(std::optional<FlagColor> color);

private:
    std::vector<FlagChoice> choices_;
};

} // namespace kestrova::ui
