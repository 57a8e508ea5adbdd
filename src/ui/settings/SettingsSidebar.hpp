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
    static constexpr int leastWidth = 200;
    static constexpr int idealWidth = 215;
    static constexpr int mostWidth = 260;

    explicit SettingsSidebar(QWidget* parent = nullptr);

    /// The ideal width, which the window starts from.
    QSize sizeHint() const override;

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
