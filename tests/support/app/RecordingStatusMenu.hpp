#pragma once

#include "app/status/StatusMenuController.hpp"
#include "support/app/Journal.hpp"

namespace kestrova::fixtures {

class RecordingStatusMenu final : public StatusMenuController {
public:
    RecordingStatusMenu(Journal& journal, bool visible, Setup handed)
        : setup(std::move(handed)), itemVisible(visible), journal_(journal) {}

    bool isItemVisible() const override { return itemVisible; }
    void setItemVisible(bool visible) override {
        journal_.note(visible ? "statusMenu.show" : "statusMenu.hide");
        itemVisible = visible;
    }
    void setSelfCheck(const SelfCheckReport&) override { journal_.note("statusMenu.selfCheck"); }

    Setup setup;
    bool itemVisible;

private:
    Journal& journal_;
};

} // namespace kestrova::fixtures
