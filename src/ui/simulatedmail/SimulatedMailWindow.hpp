#pragma once

// The simulated Mail's own window, so that a person can use Kestrova end to end on Linux: the
// viewer with its search field, sidebar, message list and reading pane, plus a small window for
// each compose window, message window and dialog the model holds, Mail's Remind Me sheet over the
// window, and a banner for another sheet or a popover. It draws the model's state as Mail's
// Accessibility interface shows it and nothing else, so that it never highlights a row that Mail
// does not report selected yet; key presses go through the fake event services, so they pass
// Kestrova's tap and reach Mail only when Kestrova lets them through. The windows tell the model
// where they stand and where the message list shows, so that Mail reports through Accessibility
// what they draw, and Mail's focused window follows the window that has the keyboard, as a person
// clicking between Mail's windows expects.

#include "engine/keyboard/LayoutScanner.hpp"
#include "sim/events/FakeEventServices.hpp"
#include "sim/mail/MailModel.hpp"
#include "sim/mail/SimulatedMail.hpp"
#include "ui/simulatedmail/MailRowsModel.hpp"
#include "ui/simulatedmail/MailWindowPlaces.hpp"
#include "ui/simulatedmail/RemindMeSheetView.hpp"

#include <QMainWindow>
#include <QPointer>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QCloseEvent;

namespace kestrova::ui {

class SimulatedMailWindow final : public QMainWindow {
public:
    /// Shows `mail` and types its key presses into `events`, by their physical keys on the keyboard
    /// `layout` follows; all must outlive the window.
    SimulatedMailWindow(sim::SimulatedMail& mail, sim::FakeEventServices& events,
                        const LayoutScanner& layout);
    ~SimulatedMailWindow() override;

    /// Adds `title` to the window's Simulation menu.
    void addSimulationAction(const QString& title, std::function<void()> action);
    /// Adds a setting `title` to the Simulation menu, off at first, whose state goes to `toggled`.
    void addSimulationSetting(const QString& title, std::function<void(bool on)> toggled);

    /// Reads what Mail shows now. Its changes arrive on their own; tests call it to skip the wait.
    void refresh();

    const MailRowsModel& sidebarRows() const { return *sidebarModel_; }
    const MailRowsModel& messageRows() const { return *messageModel_; }
    QString readingPaneText() const;
    /// The toolbar's search field, which shows what is typed into Mail's.
    const QLineEdit& searchField() const { return *search_; }
    /// Whether the search field is drawn as the field with the keyboard.
    bool searchHasKeyboard() const;
    QString bannerText() const;
    /// Mail's Remind Me sheet, shown while the viewer has one.
    const RemindMeSheetView& remindMeSheet() const { return *remindMe_; }
    /// The small windows of compose windows, message windows and dialogs, by the model's id.
    const std::map<sim::MailWindowId, std::unique_ptr<QWidget>>& otherWindows() const { return others_; }

    /// Whether `window` is this window or one of the small windows: a window of the simulated Mail.
    bool isMailWindow(const QWidget* window) const;

    /// Mail is opened again: its viewer window comes back as it was left when Mail has none, and
    /// the window shows, also when it was minimised, above the others but without the keyboard,
    /// which the window shown next takes. False when it showed already.
    bool openAgain();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    /// Shared with Mail's listener, which may call from any thread: the window is refreshed
    /// once per burst of changes, on the main thread, and not at all once it is gone.
    struct RefreshState {
        std::atomic<bool> pending{false};
    };

    void showViewer(const sim::MailState& state, const sim::MailWindow& window,
                    const sim::MailViewer& viewer);
    /// The toolbar above the lists, with the search field at its end.
    QWidget* makeToolbar(QWidget* parent);
    /// Shows what is typed into the viewer's search field, and whether it has the keyboard.
    void showSearch(const sim::MailWindow& window, const sim::MailViewer& viewer);
    /// Shows the Remind Me sheet of the viewer `window` while it has one.
    void showRemindMe(const sim::MailState& state, const sim::MailWindow& window);
    void showOthers(const sim::MailState& state);
    /// A new window for `window` over Mail's main window; shown, it takes the keyboard when a
    /// window of Mail had it.
    std::unique_ptr<QWidget> openOther(const sim::MailWindow& window);
    /// Closes a small window; when it had the keyboard, the window it came from gets it back.
    void closeOther(sim::MailWindowId id, std::unique_ptr<QWidget> window);
    /// Scrolls the message list as far as the model says it is scrolled.
    void scrollList(const sim::MailWindow& window, const sim::MailViewer& viewer);
    /// The user scrolled the message list: Mail's list scrolls.
    void listScrolled(int value);
    /// The Mail window drawn in `window`, when it is one.
    std::optional<sim::MailWindowId> mailWindowOf(const QObject* window) const;
    /// Makes Mail's window drawn in `window` its focused one.
    void windowActivated(const QObject* window);

    sim::MailModel& model_;
    const sim::MailFacade& facade_;
    sim::FakeEventServices& events_;
    const LayoutScanner& layout_;
    std::shared_ptr<RefreshState> refreshState_ = std::make_shared<RefreshState>();
    MailRowsModel* sidebarModel_;
    MailRowsModel* messageModel_;
    QListView* sidebar_;
    QListView* messages_;
    QPlainTextEdit* readingPane_;
    QLabel* banner_;
    QLineEdit* search_ = nullptr;
    RemindMeSheetView* remindMe_;
    QMenu* simulationMenu_;
    /// The viewer the window shows, once it showed one.
    std::optional<sim::MailWindowId> viewer_;
    /// The viewer window as the window last showed it, which comes back when Mail is opened again.
    std::optional<sim::MailWindow> lastViewer_;
    std::map<sim::MailWindowId, std::unique_ptr<QWidget>> others_;
    /// The window that had the keyboard when each small window opened.
    std::map<sim::MailWindowId, QPointer<QWidget>> openers_;
    MailWindowPlaces places_;
    /// How far the model has the list scrolled, which the list shows once its rows are laid out.
    int listScroll_ = 0;
};

} // namespace kestrova::ui
