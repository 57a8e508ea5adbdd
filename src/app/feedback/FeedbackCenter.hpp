#pragma once

// Decides what the feedback panel shows: the one slot holding the current toast or prefix legend
// and the toasts waiting behind it, the frame of Mail's window to place them by, one drawing per
// change of the slot, the announcement of every toast drawn and each toast's expiry.

#include "app/feedback/FeedbackPanel.hpp"
#include "app/ports/Announcer.hpp"
#include "app/ports/MainSchedule.hpp"
#include "core/feedback/FeedbackSlot.hpp"
#include "core/feedback/PrefixLegend.hpp"
#include "platform/ax/AXValue.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

class FeedbackCenter : public std::enable_shared_from_this<FeedbackCenter> {
public:
    struct Ports {
        std::shared_ptr<MainSchedule> schedule;
        std::shared_ptr<Announcer> announcer;
    };

    /// How long a toast shows before the next waiting one, or nothing, takes its place.
    static constexpr double toastSeconds = 1.5;

    /// What the legend draws while the slot shows it.
    struct Legend {
        KeyLabel lead;
        std::vector<PrefixLegendItem> items;
        double timeout = 0;

        bool operator==(const Legend&) const = default;
    };

    static std::shared_ptr<FeedbackCenter> make(std::shared_ptr<FeedbackPanel> panel, Ports ports);
    FeedbackCenter(const FeedbackCenter&) = delete;
    FeedbackCenter& operator=(const FeedbackCenter&) = delete;

    /// Shows the toast when nothing shows, taking `near` as the anchor then; else queues it.
    void enqueue(Toast toast, const std::optional<platform::AXRect>& near);
    /// Shows the toast at once in place of whatever shows; without `near` the anchor stays.
    void show(Toast toast, const std::optional<platform::AXRect>& near);
    /// Shows the toast at once over the main screen.
    void showOnMainScreen(Toast toast);
    /// Shows the legend of `prefix` in place of whatever shows; a toast showing is dropped.
    void showHUD(std::string prefix, KeyLabel lead, std::vector<PrefixLegendItem> items, double timeout,
                 const std::optional<platform::AXRect>& near);
    /// Ends the legend: the first waiting toast takes its place, or nothing.
    void endHUD();
    /// Draws what the slot holds, once per serial.
    void render();

    const FeedbackSlot& slot() const { return slot_; }
    const std::optional<platform::AXRect>& anchor() const { return anchor_; }
    const std::optional<Legend>& legend() const { return legend_; }
    int renderedSerial() const { return renderedSerial_; }

private:
    FeedbackCenter(std::shared_ptr<FeedbackPanel> panel, Ports ports);

    void renderToast(const Toast& toast);

    FeedbackSlot slot_;
    std::shared_ptr<FeedbackPanel> panel_;
    Ports ports_;
    std::optional<platform::AXRect> anchor_;
    std::optional<Legend> legend_;
    int renderedSerial_ = 0;
};

} // namespace kestrova
