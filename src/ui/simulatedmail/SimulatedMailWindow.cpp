/*
 * Draws the simulated Mail from a snapshot of the state it reports, and sends what the person does
 * back to it. A change in Mail reaches the listener set in the constructor, which queues one
 * refresh on the main thread; the refresh fills the main window from the first viewer, then
 * matches the small windows to the remaining ones. Clicks, scrolling and window changes go to the
 * model, while key presses go to the event services, and their effect shows once a later refresh
 * reads it back. The id of the viewer last shown ties these paths together: until there is one,
 * viewer actions are dropped.
 */
#include "ui/simulatedmail/SimulatedMailWindow.hpp"

#include "sim/mail/MailStringCatalog.hpp"
#include "sim/mail/MailTree.hpp"
#include "ui/simulatedmail/MailKeyPress.hpp"
#include "ui/simulatedmail/MailRowDelegate.hpp"
#include "ui/simulatedmail/MailWindowFit.hpp"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace kestrova::ui {

namespace {

/// The search field's property that says it has the keyboard, which its style draws.
constexpr const char* searchKeyboard = "hasKeyboard";

// Gives the row delegate's date format as a std::string, so that the function itself can be handed
// to MailWindowRows and dates read the same in the lists, the reading pane and the small windows.
std::string dateText(double date) {
    return MailRowDelegate::dateText(date).toStdString();
}

/// A list that draws the simulated Mail's rows and leaves the keyboard to the window.
QListView* makeList(QWidget* parent, MailRowsModel* model) {
    auto* view = new QListView(parent);
    view->setModel(model);
    // A view does not own its delegate; making the view its parent frees it with the view.
    view->setItemDelegate(new MailRowDelegate(view));
    // Qt keeps no selection of its own here, so a click highlights nothing by itself. The clicked
    // signal still arrives, and the constructor's handlers pass it to the model.
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setFocusPolicy(Qt::NoFocus);
    view->setUniformItemSizes(true);
    return view;
}

// Makes the text area of the reading pane and of each small window. Without focus it leaves key
// presses to the window holding it, where the event filter picks them up.
QPlainTextEdit* makeText(QWidget* parent) {
    auto* text = new QPlainTextEdit(parent);
    text->setReadOnly(true);
    text->setFocusPolicy(Qt::NoFocus);
    return text;
}

// Gives the banner's line for a viewer window. An empty string means no banner: showViewer hides
// the label on it.
QString bannerOf(const sim::MailWindow& window) {
    if (!window.overlay) {
        return {};
    }
    switch (*window.overlay) {
    case sim::MailOverlay::sheet:
        return QStringLiteral("A sheet is open");
    case sim::MailOverlay::popover:
        return QStringLiteral("A popover is open");
    case sim::MailOverlay::remindMe:
        // Drawn as the sheet it is.
        return {};
    }
    return {};
}

} // namespace

// Builds the widgets first, connects them next, and draws once at the end. The handlers look up
// the viewer when they run, not when they are connected, so they follow a viewer that is replaced
// later.
SimulatedMailWindow::SimulatedMailWindow(sim::SimulatedMail& mail, sim::FakeEventServices& events,
                                         const LayoutScanner& layout)
    : model_(mail.model()), facade_(mail.facade()), events_(events), layout_(layout),
      sidebarModel_(new MailRowsModel(this)), messageModel_(new MailRowsModel(this)), places_(mail.model()) {
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    banner_ = new QLabel(central);
    banner_->setTextFormat(Qt::PlainText);
    banner_->setAlignment(Qt::AlignCenter);
    banner_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    banner_->setMargin(6);
    banner_->setAutoFillBackground(true);
    banner_->setBackgroundRole(QPalette::ToolTipBase);
    banner_->setVisible(false);
    column->addWidget(banner_);
    column->addWidget(makeToolbar(central));
    auto* split = new QSplitter(central);
    sidebar_ = makeList(split, sidebarModel_);
    messages_ = makeList(split, messageModel_);
    // The list scrolls by points, as Mail's does, so that it stands where the model says.
    messages_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Qt clamps a scroll bar's value to its range, and the range grows only when the rows are laid
    // out. With a wanted scroll of 500 and a range still at 0, the bar stays at 0; once the range
    // reaches 900, this handler sets 500 again.
    QScrollBar* scrollBar = messages_->verticalScrollBar();
    connect(scrollBar, &QScrollBar::rangeChanged, this,
            [this, scrollBar] { scrollBar->setValue(listScroll_); });
    // This signal comes from the person's scrolling and not from setValue, so scrolling the list
    // to the model's position does not echo back as a change. At this moment the slider position
    // is already the new one while value() is still the old, hence sliderPosition().
    connect(scrollBar, &QScrollBar::actionTriggered, this,
            [this, scrollBar] { listScrolled(scrollBar->sliderPosition()); });
    readingPane_ = makeText(split);
    split->addWidget(sidebar_);
    split->addWidget(messages_);
    split->addWidget(readingPane_);
    sidebar_->setMinimumWidth(170);
    sidebar_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Extra width is shared equally by the message list and the reading pane, at indexes 1 and 2;
    // the sidebar has no stretch and keeps its width. The indexes follow the order in which the
    // widgets were added.
    split->setStretchFactor(1, 1);
    split->setStretchFactor(2, 1);
    split->setSizes({190, 380, 430});
    column->addWidget(split);
    setCentralWidget(central);
    // What the person sets and answers in Mail's own sheet goes to Mail, as to its own fields.
    remindMe_ = new RemindMeSheetView(
        central,
        [this](double date) {
            // The sheet knows no window ids, so the viewer is added here; without one the date
            // goes nowhere.
            if (viewer_) {
                model_.setRemindMeDate(*viewer_, date);
            }
        },
        [this](bool schedules) {
            if (viewer_) {
                model_.answerRemindMe(*viewer_, schedules);
            }
        });
    // A click on a mailbox in the sidebar shows it, as in Mail, unless a sheet holds the window.
    connect(sidebar_, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (remindMe_->isVisible()) {
            return;
        }
        const std::optional<sim::MailboxPath>& mailbox = sidebarModel_->rowAt(index.row()).mailbox;
        if (mailbox && viewer_) {
            model_.showMailbox(*viewer_, *mailbox);
        }
    });
    // A click on a message selects it alone and gives the list focus, unless a sheet holds the window.
    connect(messages_, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (remindMe_->isVisible()) {
            return;
        }
        const std::optional<std::string>& message = messageModel_->rowAt(index.row()).messageId;
        if (message && viewer_) {
            model_.select(*viewer_, {*message});
            model_.focus(*viewer_, sim::MailWindowFocus::messageList);
        }
    });
    simulationMenu_ = menuBar()->addMenu(QStringLiteral("Simulation"));
    // Mail's own setting, from its Settings ▸ General, which this window has no room for.
    QAction* remindMeMoves =
        simulationMenu_->addAction(QStringLiteral("Remind Me behavior: Move to “Remind Me”"));
    remindMeMoves->setCheckable(true);
    // Set before the signal is connected, so that showing the present setting does not write it
    // back to the model as a change.
    remindMeMoves->setChecked(model_.state().remindMeBehavior == sim::MailRemindMeBehavior::moveToRemindMe);
    connect(remindMeMoves, &QAction::toggled, this, [this](bool moves) {
        model_.change([moves](sim::MailState& state) {
            state.remindMeBehavior =
                moves ? sim::MailRemindMeBehavior::moveToRemindMe : sim::MailRemindMeBehavior::keepInMailbox;
        });
    });
    // The lists and text areas refuse focus, so the window itself must accept it to receive key
    // presses. It then filters its own events, which lets one function handle the main window and
    // the small ones alike.
    setFocusPolicy(Qt::StrongFocus);
    installEventFilter(this);
    // Large enough for the help overlay to show every column of its keys whole, at 90 % of it, on
    // a screen that has the room.
    resize(1400, 920);
    MailWindowFit::keep(*this);

    // The listener holds the shared state weakly, so it does not keep it alive after the window.
    // The first change of a burst turns pending from false to true and queues a refresh; the
    // following ones find it true and return. Three changes before the main thread gets its turn
    // thus cost one refresh.
    mail.facade().addListener([weak = std::weak_ptr(refreshState_), window = this] {
        const auto state = weak.lock();
        if (!state || state->pending.exchange(true)) {
            return;
        }
        // The window lives on the main thread and is checked there, so it is never used once gone.
        QMetaObject::invokeMethod(
            qApp,
            [weak, window] {
                if (weak.lock()) {
                    window->refresh();
                }
            },
            Qt::QueuedConnection);
    });
    // Draws at once instead of waiting for a first change, so the viewer id and the rows are in
    // place when the constructor returns.
    refresh();
}

SimulatedMailWindow::~SimulatedMailWindow() = default;

void SimulatedMailWindow::addSimulationAction(const QString& title, std::function<void()> action) {
    simulationMenu_->addAction(title, this, std::move(action));
}

// Since the action starts unchecked and is connected afterwards, the callback hears changes alone;
// a caller must already be in the off state.
void SimulatedMailWindow::addSimulationSetting(const QString& title, std::function<void(bool on)> toggled) {
    QAction* setting = simulationMenu_->addAction(title);
    setting->setCheckable(true);
    connect(setting, &QAction::toggled, this, std::move(toggled));
}

void SimulatedMailWindow::refresh() {
    // Cleared before the state is read. A change that arrives during drawing then queues another
    // refresh; cleared at the end, it would swallow that change and leave the window out of date.
    refreshState_->pending = false;
    // What Mail reports, not the model's newest state, which Mail may not report yet; a copy, so
    // nothing below holds a lock while Qt draws.
    const sim::MailState state = facade_.shownState();
    // The front window comes first in the list, so with several viewers the frontmost is drawn.
    // With none, the loop draws nothing and the last viewer's picture and id stay.
    for (const sim::MailWindow& window : state.windows) {
        if (const auto* viewer = std::get_if<sim::MailViewer>(&window.content)) {
            showViewer(state, window, *viewer);
            break;
        }
    }
    showOthers(state);
}

void SimulatedMailWindow::showViewer(const sim::MailState& state, const sim::MailWindow& window,
                                     const sim::MailViewer& viewer) {
    // Copied at every refresh, because openAgain rebuilds the viewer from this copy after the
    // model has dropped the original.
    lastViewer_ = window;
    // Tracking is set up again only when another viewer takes the window; ordinary refreshes keep
    // the one in place.
    if (viewer_ != window.id) {
        viewer_ = window.id;
        places_.follow(*this, window.id);
        places_.followList(*messages_, window.id);
    }
    sidebarModel_->setRows(MailWindowRows::sidebar(state, viewer));
    messageModel_->setRows(MailWindowRows::messages(state, viewer));
    // Must come after the message rows are set, because the scroll geometry is worked out from
    // their count.
    scrollList(window, viewer);
    // A message to show wins. Without one, the selection decides: empty gives "No message
    // selected", and three selected ones give "3 messages selected".
    const sim::MailMessage* shown = MailWindowRows::shownMessage(state, viewer);
    const QString text = shown ? QString::fromStdString(MailWindowRows::messageText(*shown, dateText))
                         : viewer.selection.empty()
                             ? QStringLiteral("No message selected")
                             : QStringLiteral("%1 messages selected").arg(viewer.selection.size());
    // Setting the text anew would throw the pane back to its top, so a refresh that changes
    // nothing here leaves the reader's place alone.
    if (readingPane_->toPlainText() != text) {
        readingPane_->setPlainText(text);
    }
    showSearch(window, viewer);
    banner_->setText(bannerOf(window));
    banner_->setVisible(!banner_->text().isEmpty());
    showRemindMe(state, window);
    setWindowTitle(QString::fromStdString(MailWindowRows::title(state, viewer)));
}

QWidget* SimulatedMailWindow::makeToolbar(QWidget* parent) {
    auto* toolbar = new QWidget(parent);
    toolbar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(toolbar);
    row->setContentsMargins(6, 4, 6, 4);
    row->addStretch(1);
    search_ = new QLineEdit(toolbar);
    search_->setObjectName(QStringLiteral("searchField"));
    search_->setPlaceholderText(QStringLiteral("Search"));
    search_->setMinimumWidth(220);
    // What is typed reaches Mail through the window's keys; the field only shows Mail's.
    search_->setReadOnly(true);
    search_->setFocusPolicy(Qt::NoFocus);
    search_->setStyleSheet(QStringLiteral("QLineEdit[%1=\"true\"] { border: 2px solid palette(highlight); }")
                               .arg(QLatin1String(searchKeyboard)));
    search_->installEventFilter(this);
    row->addWidget(search_);
    return toolbar;
}

void SimulatedMailWindow::showSearch(const sim::MailWindow& window, const sim::MailViewer& viewer) {
    const QString text = QString::fromStdString(viewer.searchText);
    if (search_->text() != text) {
        search_->setText(text);
    }
    const bool hasKeyboard = window.focus == sim::MailWindowFocus::searchField;
    // Applying the style again costs work, so it happens only on a change. Before the first one
    // the property is unset and reads as false, which matches a field without the keyboard.
    if (search_->property(searchKeyboard).toBool() != hasKeyboard) {
        search_->setProperty(searchKeyboard, hasKeyboard);
        // The style sheet reads the property when the style is applied anew.
        search_->style()->unpolish(search_);
        search_->style()->polish(search_);
    }
}

bool SimulatedMailWindow::searchHasKeyboard() const {
    return search_->property(searchKeyboard).toBool();
}

void SimulatedMailWindow::showRemindMe(const sim::MailState& state, const sim::MailWindow& window) {
    // The overlay is optional, and an empty one also compares unequal, so both no overlay and
    // another kind of overlay dismiss the sheet.
    if (window.overlay != sim::MailOverlay::remindMe) {
        remindMe_->dismiss();
        return;
    }
    const auto text = [&](MailString string) {
        return QString::fromStdString(sim::MailStringCatalog::text(string, state.language));
    };
    using Schedule = sim::MailRemindMeSheet::Schedule;
    // Runs at each refresh while the sheet is open, so the fields follow the model's date. A
    // missing Schedule button is neither shown nor enabled, an enabled one is both, and any other
    // value shows it greyed out.
    remindMe_->present({.date = window.remindMeDate,
                        .title = text(MailString::remindMe),
                        .scheduleTitle = text(MailString::schedule),
                        .cancelTitle = QStringLiteral("Cancel"),
                        .scheduleShown = state.remindMeSheet.schedule != Schedule::missing,
                        .scheduleEnabled = state.remindMeSheet.schedule == Schedule::enabled});
}

// Matches the small windows to the state by id: windows still present move from others_ to kept,
// new ones are created, and whatever remains in others_ has gone from Mail and is closed.
void SimulatedMailWindow::showOthers(const sim::MailState& state) {
    // Read before anything opens, since activating a new window changes the answer. Two windows
    // opened in one refresh therefore share the same opener, and it is null when another program
    // has the keyboard.
    QWidget* active = QApplication::activeWindow();
    QWidget* opener = active != nullptr && isMailWindow(active) ? active : nullptr;
    std::map<sim::MailWindowId, std::unique_ptr<QWidget>> kept;
    for (const sim::MailWindow& window : state.windows) {
        const auto text = MailWindowRows::otherWindow(state, window, dateText);
        if (!text) {
            continue;
        }
        std::unique_ptr<QWidget>& shown = kept[window.id];
        // Taking the entry out of others_ is what spares the window from the closing loop below.
        if (const auto found = others_.find(window.id); found != others_.end()) {
            shown = std::move(found->second);
            others_.erase(found);
        }
        const bool opens = shown == nullptr;
        if (opens) {
            shown = openOther(window);
            openers_[window.id] = opener;
        }
        shown->setWindowTitle(QString::fromStdString(text->title));
        auto* body = shown->findChild<QPlainTextEdit*>();
        // As in the reading pane, unchanged text is not set again, which keeps the scroll
        // position.
        if (body->toPlainText() != QString::fromStdString(text->text)) {
            body->setPlainText(QString::fromStdString(text->text));
        }
        if (opens) {
            shown->show();
            places_.follow(*shown, window.id);
            // A new window takes the keyboard only from another window of Mail, never from a
            // different program the person is working in.
            if (opener != nullptr) {
                shown->activateWindow();
            }
        }
    }
    for (auto& [id, closed] : others_) {
        closeOther(id, std::move(closed));
    }
    others_ = std::move(kept);
}

// The window has no parent widget, so the returned pointer is its sole owner. The event filter
// sends its keys to the event services and its activation to the model, as for the main window.
std::unique_ptr<QWidget> SimulatedMailWindow::openOther(const sim::MailWindow& window) {
    auto shown = std::make_unique<QWidget>(nullptr, Qt::Window);
    auto* layout = new QVBoxLayout(shown.get());
    layout->addWidget(makeText(shown.get()));
    shown->installEventFilter(this);
    // Mail opens the window over its main window, at the size it gives windows of its kind.
    const sim::MailFrame usual = window.shownFrame();
    QRect frame(QPoint(), QSize(static_cast<int>(usual.width), static_cast<int>(usual.height)));
    frame.moveCenter(frameGeometry().center());
    if (const QScreen* screen = this->screen()) {
        frame = MailWindowFit::fitted(frame, screen->availableGeometry());
    }
    shown->setGeometry(frame);
    return shown;
}

void SimulatedMailWindow::closeOther(sim::MailWindowId id, std::unique_ptr<QWidget> window) {
    // Copied before the entry is erased. The QPointer turns null if the opener has been destroyed
    // meanwhile, which the check below relies on.
    const QPointer<QWidget> opener = openers_[id];
    openers_.erase(id);
    // Has to be asked before the window is destroyed on the next line.
    const bool hadKeyboard = window->isActiveWindow();
    window.reset();
    // Without a window manager nothing would have the keyboard once its window is gone.
    if (hadKeyboard && opener != nullptr && opener->isVisible()) {
        opener->activateWindow();
    }
}

void SimulatedMailWindow::scrollList(const sim::MailWindow& window, const sim::MailViewer& viewer) {
    const sim::MailListGeometry geometry(window, viewer, static_cast<std::size_t>(messageModel_->rowCount()));
    // Stored before the bar is moved: if the rows are not laid out yet, the bar clamps the value
    // and the range handler applies this one later. The model's fraction is rounded, so 120.6
    // becomes 121.
    listScroll_ = static_cast<int>(std::lround(geometry.scrolledBy));
    messages_->verticalScrollBar()->setValue(listScroll_);
}

void SimulatedMailWindow::listScrolled(int value) {
    if (!viewer_ || value == listScroll_) {
        return;
    }
    // Remembered at once, so that a range change before the next refresh restores the person's new
    // position and not the old one.
    listScroll_ = value;
    model_.change([id = *viewer_, value](sim::MailState& state) {
        for (sim::MailWindow& window : state.windows) {
            // Both the id and the content must match; if the viewer has closed in the meantime,
            // nothing changes.
            if (auto* viewer = std::get_if<sim::MailViewer>(&window.content); viewer && window.id == id) {
                viewer->scrolledBy = value;
            }
        }
    });
}

QString SimulatedMailWindow::readingPaneText() const {
    return readingPane_->toPlainText();
}

QString SimulatedMailWindow::bannerText() const {
    return banner_->text();
}

bool SimulatedMailWindow::isMailWindow(const QWidget* window) const {
    return window == this || mailWindowOf(window).has_value();
}

// Gives nothing for a widget that is not Mail's, and also for the main window before it has shown
// a viewer. isMailWindow therefore checks the main window separately.
std::optional<sim::MailWindowId> SimulatedMailWindow::mailWindowOf(const QObject* window) const {
    if (window == this) {
        return viewer_;
    }
    const auto found =
        std::ranges::find_if(others_, [window](const auto& other) { return other.second.get() == window; });
    return found == others_.end() ? std::nullopt : std::optional(found->first);
}

void SimulatedMailWindow::windowActivated(const QObject* window) {
    const std::optional<sim::MailWindowId> id = mailWindowOf(window);
    if (!id) {
        return;
    }
    // Uses the model's newest state, since a small window can still be on screen after Mail has
    // closed its own. Such a window is ignored, and so is one already in front, which spares the
    // model a needless change.
    const sim::MailState state = model_.state();
    if (!state.windows.empty() && state.windows.front().id != *id && state.window(*id) != nullptr) {
        model_.bringToFront(*id);
    }
}

bool SimulatedMailWindow::openAgain() {
    const sim::MailState state = model_.state();
    const bool hasViewer = std::ranges::any_of(state.windows, [](const sim::MailWindow& window) {
        return std::holds_alternative<sim::MailViewer>(window.content);
    });
    if (!hasViewer && lastViewer_) {
        sim::MailWindow reopened = *lastViewer_;
        // The copy may have been taken while the window was minimised; it must not come back that
        // way.
        reopened.minimized = false;
        model_.openWindow(std::move(reopened));
        refresh();
    }
    // Qt counts a minimised window as visible, so both checks are needed to tell that it is really
    // showing.
    if (isVisible() && !isMinimized()) {
        return false;
    }
    // Clears the minimised flag alone, so a maximised window comes back maximised.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    return true;
}

void SimulatedMailWindow::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Maximising raises the same event; it then just writes the minimised state the window has.
    if (event->type() != QEvent::WindowStateChange || !viewer_) {
        return;
    }
    // Minimised, the viewer leaves the screen but stays Mail's window.
    model_.change([id = *viewer_, minimized = isMinimized()](sim::MailState& state) {
        for (sim::MailWindow& window : state.windows) {
            if (window.id == id) {
                window.minimized = minimized;
            }
        }
    });
}

void SimulatedMailWindow::closeEvent(QCloseEvent* event) {
    // Mail closes its viewer window with it; Mail then has no window to report, or to act in.
    if (viewer_) {
        // The viewer leaves the model, but the copy in lastViewer_ stays, which is what lets
        // openAgain bring it back.
        model_.closeWindow(*viewer_);
    }
    QMainWindow::closeEvent(event);
}

// Serves the main window, the small windows and the search field. Activation is noted and then
// passed on, while key events of the windows end here, so no Qt widget or shortcut handling acts
// on them a second time.
bool SimulatedMailWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::WindowActivate) {
        windowActivated(watched);
    }
    // A click into the search field gives it the keyboard, as in Mail, unless a sheet holds the window.
    if (watched == search_) {
        if (event->type() == QEvent::MouseButtonPress && viewer_ && !remindMe_->isVisible()) {
            model_.focus(*viewer_, sim::MailWindowFocus::searchField);
        }
        return QMainWindow::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) {
        return QMainWindow::eventFilter(watched, event);
    }
    const auto* keyEvent = static_cast<QKeyEvent*>(event);
    // A key held down repeats its key-down alone, as on a Mac; the releases X puts between the
    // repeats would end the key's hold at each one.
    if (keyEvent->isAutoRepeat() && event->type() == QEvent::KeyRelease) {
        // Holding a key thus gives one press, further repeated presses and a single release at the
        // end.
        return true;
    }
    // A key without a counterpart on the Mac keyboard is not typed, yet the event is still
    // consumed below.
    if (const auto key = MailKeyPress::key(*keyEvent, layout_.fallback().scan(), layout_.keyboardType())) {
        events_.type(*key, event->type() == QEvent::KeyPress);
    }
    return true;
}

} // namespace kestrova::ui
