/*
 * Shows a floating panel that takes neither focus nor input, filled with a toast or a legend, and
 * runs a shrinking bar along its bottom edge. `layOutToast` and `layOutLegend` build a new row,
 * put it in place of the old one and return the size it needs. `setShape` then moves that row in
 * by its insets, so it has to follow each layout, and `runBar` reads the window's height, so it
 * has to follow `setFrame`. One animation drives the opacity and another the bar, and each is
 * stopped before its value is set anew.
 */
#include "ui/feedback/SlotWindow.hpp"

#include "app/feedback/FeedbackPanel.hpp"
#include "ui/feedback/KeyCapView.hpp"
#include "ui/feedback/PanelText.hpp"
#include "ui/feedback/RuleView.hpp"
#include "ui/ports/ScreenCoordinates.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace kestrova::ui {

namespace {

using feedback::KeyCapView;
using feedback::RuleView;
using PanelText::Tone;

constexpr int toastSpacing = 8;
constexpr int legendSpacing = 14;
constexpr int legendLineSpacing = 8;
constexpr int groupSpacing = 6;
constexpr int undoSpacing = 4;
constexpr int keystrokeSpacing = 3;
constexpr int toastRuleHeight = 16;
constexpr int legendRuleHeight = 18;
constexpr double textPoints = 13;
constexpr double smallPoints = 12;
constexpr double notePoints = 11;
constexpr double undoCapPoints = 11;
constexpr double legendCapPoints = 12;
// Compared with a toast's detail letter for letter, so a change of wording on one side alone loses
// the emphasis.
constexpr std::string_view inboxZero = "Inbox Zero";
constexpr std::string_view undoKey = "z";
/// The bar: 3 points above the bottom edge, 2 high, rounded.
constexpr int barBottom = 3;
constexpr int barHeight = 2;
constexpr double barAlpha = 0.7;

/// The bar's fill: the accent colour, a little translucent.
class Bar final : public QWidget {
public:
    explicit Bar(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = PanelText::color(palette(), Tone::accent);
        fill.setAlphaF(barAlpha);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        // A radius of 1 is half the bar's height, which makes its ends round.
        painter.drawRoundedRect(QRectF(rect()), 1, 1);
    }
};

// The size constraint locks the owner to what its members need, so that its size hint can be
// relied on for measuring and no outer layout stretches it.
QHBoxLayout* row(QWidget* owner, int spacing) {
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    return layout;
}

/// A row of widgets, centred vertically, holding to its size.
QWidget* group(int spacing, std::initializer_list<QWidget*> members) {
    // Made without a parent, and owner of its members once they are added; the row it goes into
    // takes it over in turn.
    auto* owner = new QWidget;
    QHBoxLayout* layout = row(owner, spacing);
    for (QWidget* member : members) {
        layout->addWidget(member, 0, Qt::AlignVCenter);
    }
    return owner;
}

/// A label's key cap, with how to type it on this layout when that differs.
QWidget* keyCap(const KeyLabel& label) {
    auto* cap = new KeyCapView(label.keys, legendCapPoints);
    if (!label.keystroke) {
        return cap;
    }
    return group(keystrokeSpacing, {cap, PanelText::label("(" + *label.keystroke + ")", notePoints,
                                                          QFont::Normal, Tone::secondary)});
}

// Puts the text first, then a dot and the detail, then a rule and the undo key with its hint. The
// last two parts appear only when the toast has them.
QWidget* toastRow(const Toast& toast) {
    auto* owner = new QWidget;
    QHBoxLayout* layout = row(owner, toastSpacing);
    const auto add = [layout](QWidget* member) { layout->addWidget(member, 0, Qt::AlignVCenter); };
    add(PanelText::label(toast.text, textPoints, QFont::Medium));
    if (toast.detail) {
        add(PanelText::label("·", textPoints, QFont::Normal, Tone::secondary));
        // This one detail is shown as strongly as a headline; others stay in the secondary tone.
        const bool zero = *toast.detail == inboxZero;
        add(PanelText::label(*toast.detail, textPoints, zero ? QFont::DemiBold : QFont::Normal,
                             zero ? Tone::label : Tone::secondary));
    }
    if (toast.undoHint) {
        add(new RuleView(toastRuleHeight));
        add(group(undoSpacing,
                  {new KeyCapView(undoKey, undoCapPoints),
                   PanelText::label(Toast::undoHintText, smallPoints, QFont::Normal, Tone::secondary)}));
    }
    return owner;
}

/// The lead and its rule, then the items, in lines no wider than `widest` where one line would be:
/// an item that would run past it starts the next line.
QWidget* legendRow(const KeyLabel& lead, const std::vector<PrefixLegendItem>& items, double widest) {
    auto* owner = new QWidget;
    auto* lines = new QVBoxLayout(owner);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(legendLineSpacing);
    lines->setSizeConstraint(QLayout::SetFixedSize);
    QHBoxLayout* line = nullptr;
    int lineWidth = 0;
    const auto add = [&](QWidget* member) {
        // Nothing has been laid out yet, so the width comes from the size hint.
        const int width = member->sizeHint().width();
        // With `widest` at 300 and 200 taken, an item of 80 makes 200 + 14 + 80 = 294 and stays,
        // while one of 90 makes 304 and starts a line. An item wider than `widest` is not split:
        // it runs past the limit on its own line.
        if (line == nullptr || (lineWidth > 0 && lineWidth + legendSpacing + width > widest)) {
            auto* holder = new QWidget;
            line = row(holder, legendSpacing);
            lines->addWidget(holder, 0, Qt::AlignLeft);
            lineWidth = 0;
        }
        line->addWidget(member, 0, Qt::AlignVCenter);
        // The gap counts only between members, so the first on a line adds just its own width.
        lineWidth += (lineWidth > 0 ? legendSpacing : 0) + width;
    };
    add(group(groupSpacing, {keyCap(lead), PanelText::label("→", smallPoints, QFont::Bold)}));
    add(new RuleView(legendRuleHeight));
    for (const PrefixLegendItem& item : items) {
        add(group(groupSpacing, {keyCap(item.label), PanelText::label(item.title, smallPoints)}));
    }
    return owner;
}

} // namespace

// A tool-tip window: window managers never activate one or give it the keyboard.
SlotWindow::SlotWindow(std::function<bool()> fadesShow)
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput),
      background_(new GlassBackground(GlassBackground::toastRadius, this)),
      bar_(new Bar(background_->contentWidget())), barAnimation_(new QPropertyAnimation(bar_, "size", this)),
      fade_(new QPropertyAnimation(this, "windowOpacity", this)), fadesShow_(std::move(fadesShow)) {
    // Lets the screen show through where nothing is painted, as outside rounded corners.
    setAttribute(Qt::WA_TranslucentBackground);
    // Showing the panel leaves the window the person is typing in active.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(background_);
    bar_->hide();
}

platform::AXSize SlotWindow::layOutToast(const Toast& toast) {
    return replaceContent(toastRow(toast));
}

platform::AXSize SlotWindow::layOutLegend(const KeyLabel& lead, const std::vector<PrefixLegendItem>& items,
                                          double widest) {
    return replaceContent(legendRow(lead, items, widest));
}

// Takes over `row` and deletes the one before it, with all its labels and caps. The size returned
// is the row's alone, without insets.
platform::AXSize SlotWindow::replaceContent(QWidget* row) {
    delete content_;
    content_ = row;
    row->setParent(background_->contentWidget());
    row->adjustSize();
    // Qt hides a widget when it gets a new parent, so the row has to be shown explicitly.
    row->show();
    // The new row is stacked on top of its siblings and would otherwise cover a running bar.
    bar_->raise();
    const QSize fitting = row->sizeHint();
    return {double(fitting.width()), double(fitting.height())};
}

void SlotWindow::setShape(const PanelInsets& insets, double cornerRadius) {
    background_->setCornerRadius(cornerRadius);
    // Before the first layout there is no row to move, and only the corners change.
    if (content_) {
        content_->move(static_cast<int>(insets.left), static_cast<int>(insets.top));
    }
}

// The screens' arrangement is asked for at each call rather than kept, and the frame is turned
// into Qt's coordinates by it.
void SlotWindow::setFrame(const platform::AXRect& frame) {
    setGeometry(ScreenCoordinates::current().toQt(frame));
}

void SlotWindow::setAlpha(double alpha) {
    // A fade still running would overwrite the new opacity at its next step.
    fade_->stop();
    WindowOpacity::set(*this, alpha);
}

// Starts from the present opacity, so a fade begun halfway through another does not jump. It ends
// with the window still shown at opacity 0: hiding it is left to `orderOut`, and `setAlpha` has to
// bring the opacity back before the window can be seen again.
void SlotWindow::fadeOut(double seconds) {
    fade_->stop();
    // Where a fade would not be visible, the window goes at once instead of standing unchanged for
    // the fade's length.
    if (!fadesShow_()) {
        orderOut();
        return;
    }
    fade_->setDuration(static_cast<int>(seconds * 1000));
    fade_->setStartValue(windowOpacity());
    fade_->setEndValue(0.0);
    fade_->start();
}

void SlotWindow::orderFront() {
    show();
    raise();
}

void SlotWindow::orderOut() {
    hide();
}

// Only the size is animated, so the left end stays put and the right end moves in at an even pace:
// 200 pixels over 4 seconds lose 50 a second.
void SlotWindow::runBar(double width, double seconds) {
    removeBar();
    const int barWidth = static_cast<int>(width);
    // In a window 40 high the bar's top is at 40 - 3 - 2 = 35, which leaves 3 pixels free below
    // it.
    bar_->setGeometry(static_cast<int>(FeedbackPanel::barMargin), height() - barBottom - barHeight, barWidth,
                      barHeight);
    bar_->show();
    bar_->raise();
    barAnimation_->setDuration(static_cast<int>(seconds * 1000));
    barAnimation_->setStartValue(QSize(barWidth, barHeight));
    barAnimation_->setEndValue(QSize(0, barHeight));
    barAnimation_->start();
}

// Stopping leaves the bar at whatever width it had reached; `runBar` sets its whole geometry again
// before showing it.
void SlotWindow::removeBar() {
    barAnimation_->stop();
    bar_->hide();
}

} // namespace kestrova::ui
