#include "ui/simulatedmail/SimulatedMailWindow.hpp"

#include "ui/simulatedmail/MailKeyPress.hpp"
#include "ui/simulatedmail/MailRowDelegate.hpp"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

namespace kestrova::ui {

namespace {

std::string dateText(double date) {
    return MailRowDelegate::dateText(date).toStdString();
}

/// A list that draws the simulated Mail's rows and leaves the keyboard to the window.
QListView* makeList(QWidget* parent, MailRowsModel* model) {
    auto* view = new QListView(parent);
    view->setModel(model);
    view->setItemDelegate(new MailRowDelegate(view));
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setFocusPolicy(Qt::NoFocus);
    view->setUniformItemSizes(true);
    return view;
}

QPlainTextEdit* makeText(QWidget* parent) {
    auto* text = new QPlainTextEdit(parent);
    text->setReadOnly(true);
    text->setFocusPolicy(Qt::NoFocus);
    return text;
}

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
        return QStringLiteral("Remind Me: ") + MailRowDelegate::dateText(window.remindMeDate);
    }
    return {};
}

} // namespace

SimulatedMailWindow::SimulatedMailWindow(sim::MailModel& model, sim::FakeEventServices& events,
                                         LayoutScan layout)
    : model_(model), events_(events), layout_(std::move(layout)), sidebarModel_(new MailRowsModel(this)),
      messageModel_(new MailRowsModel(this)) {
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
    auto* split = new QSplitter(central);
    sidebar_ = makeList(split, sidebarModel_);
    messages_ = makeList(split, messageModel_);
    readingPane_ = makeText(split);
    split->addWidget(sidebar_);
    split->addWidget(messages_);
    split->addWidget(readingPane_);
    sidebar_->setMinimumWidth(170);
    sidebar_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    split->setStretchFactor(1, 1);
    split->setStretchFactor(2, 1);
    split->setSizes({190, 380, 430});
    column->addWidget(split);
    setCentralWidget(central);
    // A click on a mailbox in the sidebar shows it, as in Mail.
    connect(sidebar_, &QListView::clicked, this, [this](const QModelIndex& index) {
        const std::optional<sim::MailboxPath>& mailbox = sidebarModel_->rowAt(index.row()).mailbox;
        if (mailbox && viewer_) {
            model_.showMailbox(*viewer_, *mailbox);
        }
    });
    simulationMenu_ = menuBar()->addMenu(QStringLiteral("Simulation"));
    setFocusPolicy(Qt::StrongFocus);
    installEventFilter(this);
    // Large enough for the help overlay to show every column of its keys whole, at 90 % of it, on
    // a screen that has the room.
    resize(1400, 920);
    fitScreen();

    model_.addListener([weak = std::weak_ptr(refreshState_), window = this] {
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
    refresh();
}

SimulatedMailWindow::~SimulatedMailWindow() = default;

void SimulatedMailWindow::addSimulationAction(const QString& title, std::function<void()> action) {
    simulationMenu_->addAction(title, this, std::move(action));
}

void SimulatedMailWindow::addSimulationSetting(const QString& title, std::function<void(bool on)> toggled) {
    QAction* setting = simulationMenu_->addAction(title);
    setting->setCheckable(true);
    connect(setting, &QAction::toggled, this, std::move(toggled));
}

void SimulatedMailWindow::refresh() {
    refreshState_->pending = false;
    // A copy taken under the model's lock: nothing below holds it while Qt draws.
    const sim::MailState state = model_.state();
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
    viewer_ = window.id;
    sidebarModel_->setRows(MailWindowRows::sidebar(state, viewer));
    messageModel_->setRows(MailWindowRows::messages(state, viewer));
    keepInView(*messages_, *messageModel_);
    const sim::MailMessage* shown = MailWindowRows::shownMessage(state, viewer);
    const QString text = shown ? QString::fromStdString(MailWindowRows::messageText(*shown, dateText))
                         : viewer.selection.empty()
                             ? QStringLiteral("No message selected")
                             : QStringLiteral("%1 messages selected").arg(viewer.selection.size());
    if (readingPane_->toPlainText() != text) {
        readingPane_->setPlainText(text);
    }
    banner_->setText(bannerOf(window));
    banner_->setVisible(!banner_->text().isEmpty());
    setWindowTitle(QString::fromStdString(MailWindowRows::title(state, viewer)));
}

void SimulatedMailWindow::showOthers(const sim::MailState& state) {
    std::map<sim::MailWindowId, std::unique_ptr<QWidget>> kept;
    for (const sim::MailWindow& window : state.windows) {
        const auto text = MailWindowRows::otherWindow(state, window, dateText);
        if (!text) {
            continue;
        }
        std::unique_ptr<QWidget>& shown = kept[window.id];
        if (const auto found = others_.find(window.id); found != others_.end()) {
            shown = std::move(found->second);
        } else {
            shown = std::make_unique<QWidget>(nullptr, Qt::Window);
            auto* layout = new QVBoxLayout(shown.get());
            layout->addWidget(makeText(shown.get()));
            shown->installEventFilter(this);
            shown->resize(480, 360);
            shown->show();
        }
        shown->setWindowTitle(QString::fromStdString(text->title));
        auto* body = shown->findChild<QPlainTextEdit*>();
        if (body->toPlainText() != QString::fromStdString(text->text)) {
            body->setPlainText(QString::fromStdString(text->text));
        }
    }
    others_ = std::move(kept);
}

void SimulatedMailWindow::keepInView(QListView& view, const MailRowsModel& model) {
    if (const int selected = model.firstSelected(); selected >= 0) {
        view.scrollTo(model.index(selected));
    }
}

QString SimulatedMailWindow::readingPaneText() const {
    return readingPane_->toPlainText();
}

QString SimulatedMailWindow::bannerText() const {
    return banner_->text();
}

bool SimulatedMailWindow::isMailWindow(const QWidget* window) const {
    return window == this ||
           std::ranges::any_of(others_, [window](const auto& other) { return other.second.get() == window; });
}

void SimulatedMailWindow::showEvent(QShowEvent* event) {
    // The frame around the window is known once it shows.
    fitScreen();
    QMainWindow::showEvent(event);
}

void SimulatedMailWindow::fitScreen() {
    const QRect available = screen()->availableGeometry();
    if (available.contains(frameGeometry())) {
        return;
    }
    const QSize frame = frameGeometry().size() - size();
    resize(size().boundedTo(available.size() - frame));
    move(available.topLeft());
}

bool SimulatedMailWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) {
        return QMainWindow::eventFilter(watched, event);
    }
    const auto* keyEvent = static_cast<QKeyEvent*>(event);
    if (const auto key =
            MailKeyPress::key(keyEvent->key(), keyEvent->modifiers(), keyEvent->isAutoRepeat(), layout_)) {
        events_.type(*key, event->type() == QEvent::KeyPress);
    }
    return true;
}

} // namespace kestrova::ui
