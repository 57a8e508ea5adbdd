/*
 * Reads the window's widgets into a plain ShownMail value that a test can compare, wait for and
 * print. The list views are found through the models they draw, and the rows' text and highlights
 * are then taken from those models, while geometry and visibility come from the widgets.
 * waitForShown takes such readings repeatedly until one satisfies the test.
 */
#include "ui/simulatedmail/ShownMail.hpp"

#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QTest>
#include <fmt/format.h>
#include <fmt/ranges.h>

namespace kestrova::uitest {

namespace {

/// The list view of `window` that draws `rows`.
const QListView* viewOf(const ui::SimulatedMailWindow& window, const ui::MailRowsModel& rows) {
    // Both lists are QListViews, so the model's address tells them apart. isVisibleTo asks whether
    // the view would show once the window does, so a window not yet shown can be read too.
    for (const QListView* view : window.findChildren<QListView*>()) {
        if (view->model() == &rows && view->isVisibleTo(&window)) {
            return view;
        }
    }
    return nullptr;
}

} // namespace

ShownMail ShownMail::of(const ui::SimulatedMailWindow& window) {
    ShownMail shown{.title = window.windowTitle().toStdString()};
    if (const QListView* list = viewOf(window, window.messageRows())) {
        // The cast holds because viewOf matched this model's address with that of a MailRowsModel.
        const auto& rows = static_cast<const ui::MailRowsModel&>(*list->model());
        for (int index = 0; index < rows.rowCount(); ++index) {
            const ui::MailWindowRow& row = rows.rowAt(index);
            std::string text = row.title + " — " + row.detail;
            if (row.selected) {
                shown.highlighted.push_back(text);
            }
            // The whole rectangle must lie in the viewport, so a row cut off at an edge does not
            // count.
            if (list->viewport()->rect().contains(list->visualRect(rows.index(index)))) {
                shown.inView.push_back(text);
            }
            shown.rows.push_back(std::move(text));
        }
    }
    if (const QListView* sidebar = viewOf(window, window.sidebarRows())) {
        const auto& rows = static_cast<const ui::MailRowsModel&>(*sidebar->model());
        for (int index = 0; index < rows.rowCount(); ++index) {
            if (rows.rowAt(index).selected) {
                shown.sidebarHighlighted.push_back(rows.rowAt(index).title);
            }
        }
    }
    if (const auto* pane = window.findChild<QPlainTextEdit*>();
        pane != nullptr && pane->isVisibleTo(&window)) {
        shown.pane = pane->toPlainText().toStdString();
    }
    shown.search = window.searchField().text().toStdString();
    shown.searchHasKeyboard = window.searchHasKeyboard();
    if (!window.bannerText().isEmpty()) {
        shown.banner = window.bannerText().toStdString();
    }
    if (window.remindMeSheet().isVisibleTo(&window)) {
        shown.remindMeSheet = window.remindMeSheet().text().toStdString();
    }
    return shown;
}

std::optional<std::string> ShownMail::paneField(std::string_view field) const {
    // For "From: A\nTo: B" the first line spans 0 to 7 and the next starts at 8. On the last line
    // find gives npos, which min cuts to the size, and end + 1 then ends the loop.
    for (std::size_t start = 0; start < pane.size();) {
        const std::size_t end = std::min(pane.find('\n', start), pane.size());
        const std::string_view line = std::string_view(pane).substr(start, end - start);
        if (line.starts_with(field)) {
            return std::string(line.substr(field.size()));
        }
        start = end + 1;
    }
    return std::nullopt;
}

ShownMail waitForShown(const ui::SimulatedMailWindow& window,
                       const std::function<bool(const ShownMail&)>& expected, int milliseconds) {
    ShownMail shown = ShownMail::of(window);
    (void)QTest::qWaitFor(
        [&] {
            // The last reading is kept even when time runs out, so the caller's failed expectation
            // can print what was there.
            shown = ShownMail::of(window);
            return expected(shown);
        },
        milliseconds);
    return shown;
}

void PrintTo(const ShownMail& shown, std::ostream* out) {
    const auto firstRows = std::vector(
        shown.rows.begin(),
        shown.rows.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(shown.rows.size(), 5)));
    *out << fmt::format("title \"{}\", {} rows (first: {}), highlighted: [{}], sidebar: [{}], pane \"{}\", "
                        "search \"{}\"{}{}{}",
                        shown.title, shown.rows.size(), fmt::join(firstRows, " | "),
                        fmt::join(shown.highlighted, " | "), fmt::join(shown.sidebarHighlighted, " | "),
                        shown.pane, shown.search, shown.searchHasKeyboard ? " (with the keyboard)" : "",
                        shown.banner ? ", banner \"" + *shown.banner + "\"" : "",
                        shown.remindMeSheet ? ", sheet \"" + *shown.remindMeSheet + "\"" : "");
}

} // namespace kestrova::uitest
