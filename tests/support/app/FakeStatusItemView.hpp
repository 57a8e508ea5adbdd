#pragma once

#include "app/status/StatusItemView.hpp"

#include <functional>
#include <vector>

namespace kestrova::fixtures {

/// A status item whose menu a test opens and chooses from, with the Option key as the test holds it.
class FakeStatusItemView final : public StatusItemView {
public:
    bool visible = false;
    bool enabledLook = false;
    bool optionHeld = false;
    std::vector<StatusMenuItem> items;
    std::function<void()> opening;
    std::function<void(StatusMenuAction)> chosen;

    bool isVisible() const override { return visible; }
    void setVisible(bool value) override { visible = value; }
    bool looksEnabled() const override { return enabledLook; }
    void setLooksEnabled(bool enabled) override { enabledLook = enabled; }
    void setHandlers(std::function<void()> onOpening,
                     std::function<void(StatusMenuAction)> onChosen) override {
        opening = std::move(onOpening);
        chosen = std::move(onChosen);
    }
    void setItems(const std::vector<StatusMenuItem>& lines) override { items = lines; }
    bool isOptionHeld() const override { return optionHeld; }

    /// The menu's lines as the user sees them on opening it.
    const std::vector<StatusMenuItem>& open() {
        opening();
        return items;
    }
};

} // namespace kestrova::fixtures
