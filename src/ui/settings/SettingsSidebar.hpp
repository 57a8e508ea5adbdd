#pragma once

#include "app/settings/SettingsPaneID.hpp"
#include "ui/settings/KestrovaSidebarCard.hpp"

#include <QListWidget>
#include <functional>

namespace kestrova::ui {

/// The window's sidebar: the status card row, which stands for the first pane, then one row per
/// other pane in order. Choosing a row calls `onChoose`; the row shown as chosen follows the model.
class SettingsSidebar : public QListWidget {
public:
    explicit SettingsSidebar(QWidget* parent = nullptr);

    void display(SettingsPaneID pane, const KestrovaCard& card);
    void setOnChoose(std::function<void(SettingsPaneID)> onChoose) { onChoose_ = std::move(onChoose); }
    KestrovaSidebarCard& card() { return *card_; }
    /// The row that stands for `pane`.
    int row(SettingsPaneID pane) const;

private:
    KestrovaSidebarCard* card_;
    std::function<void(SettingsPaneID)> onChoose_;
    bool showing_ = false;
};

} // namespace kestrova::ui
