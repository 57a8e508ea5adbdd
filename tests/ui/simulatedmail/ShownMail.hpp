#pragma once

// What the simulated Mail's window shows a person, read from its widgets rather than from the
// model behind them: the title bar, the message list's rows and which of them are drawn
// highlighted, the sidebar's highlighted row, the reading pane, the search field, the banner of a sheet and
// the Remind Me sheet.

#include "ui/simulatedmail/SimulatedMailWindow.hpp"

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kestrova::uitest {

struct ShownMail {
    std::string title;
    /// The message list's rows, top to bottom, each "sender — subject".
    std::vector<std::string> rows{};
    /// The rows drawn highlighted.
    std::vector<std::string> highlighted{};
    /// The rows the list shows whole, not scrolled out of its view.
    std::vector<std::string> inView{};
    /// The sidebar's rows drawn highlighted, by their titles.
    std::vector<std::string> sidebarHighlighted{};
    /// The reading pane's header lines, or what it says in their place ("No message selected").
    std::string pane{};
    /// What the search field shows, and whether it is drawn as the field with the keyboard.
    std::string search{};
    bool searchHasKeyboard = false;
    /// The banner across the top of the window, while one shows (another sheet's or a popover's).
    std::optional<std::string> banner{};
    /// Mail's Remind Me sheet over the window, while it shows: "Remind Me: <date> <time> [Cancel]
    /// [Schedule]".
    std::optional<std::string> remindMeSheet{};

    static ShownMail of(const ui::SimulatedMailWindow& window);
    /// The line of the pane that starts with `field` ("From: ", "Subject: "), without it.
    std::optional<std::string> paneField(std::string_view field) const;

    bool operator==(const ShownMail&) const = default;
};

/// How long a test waits for the window to show what it expects: far longer than a loaded machine
/// takes, since a test that waits in vain has failed anyway.
inline constexpr int windowPatience = 60'000;

/// Waits until `window` shows what `expected` accepts, and answers what it showed last.
ShownMail waitForShown(const ui::SimulatedMailWindow& window,
                       const std::function<bool(const ShownMail&)>& expected,
                       int milliseconds = windowPatience);

/// Names what the window showed, when an expectation fails.
void PrintTo(const ShownMail& shown, std::ostream* out);

} // namespace kestrova::uitest
