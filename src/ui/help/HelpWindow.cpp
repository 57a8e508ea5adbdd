/*
 * Turns a sheet of help sections into widgets and shows them as one card in a floating window.
 * build creates the title, hint and body and returns their measured sizes; present then takes the
 * finished layout, places those same widgets and, where the body is too large, puts it in a scroll
 * area with fades. Keys reach the scroll bars through scroll, and wheel turns through the window's
 * wheelEvent. orderOut destroys the card, so build must run again before the next present.
 */
#include "ui/help/HelpWindow.hpp"

#include "ui/feedback/PanelText.hpp"
#include "ui/help/HelpKeyCap.hpp"
#include "ui/panels/WindowManager.hpp"
#include "ui/ports/ScreenCoordinates.hpp"
#include "ui/ports/WindowOpacity.hpp"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QProxyStyle>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace kestrova::ui {

namespace {

using help::HelpKeyCap;
using PanelText::Tone;

constexpr double helpTitlePoints = 16;
constexpr double hintPoints = 11;
constexpr double helpBodyPoints = 13;
constexpr double helpNotePoints = 12;
constexpr std::string_view changedMark = "•";
constexpr std::string_view changedName = "Changed";
constexpr std::string_view changedTip = "You changed this key";

// Rounds to the nearest whole pixel, halves away from zero: 2.5 gives 3. Layout distances are
// doubles, while Qt's widget geometry takes integers.
int whole(double points) {
    return static_cast<int>(std::lround(points));
}

QString qt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Sets the margins to zero because a new layout otherwise takes the style's own, which would add
// to the distances HelpLayout gives.
template <typename Layout> Layout* stack(QWidget* owner, double spacing) {
    auto* layout = new Layout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(whole(spacing));
    return layout;
}

/// The caps of one key, 3 points apart and 8 after a cap that a blank followed.
QWidget* caps(const std::vector<HelpLayout::KeyCap>& keyCaps) {
    auto* owner = new QWidget;
    auto* layout = stack<QHBoxLayout>(owner, 0);
    for (std::size_t index = 0; index < keyCaps.size(); ++index) {
        layout->addWidget(new HelpKeyCap(keyCaps[index].text), 0, Qt::AlignVCenter);
        // A gap goes only between two caps. After the last one it would widen the key and so the
        // whole key column.
        if (index + 1 < keyCaps.size()) {
            layout->addSpacing(whole(keyCaps[index].gapAfter ? HelpLayout::blankGap : HelpLayout::capGap));
        }
    }
    return owner;
}

QWidget* keys(const HelpEntry& entry) {
    // A single group without a note needs no wrapper, so its caps are returned as they are.
    // Otherwise the groups stand side by side, each followed by its note in parentheses if it has
    // one. The result has no parent yet; entryRow gives it one.
    const std::vector<HelpLayout::KeyGroup> groups = HelpLayout::makeKeys(entry);
    if (groups.size() == 1 && !groups.front().note) {
        return caps(groups.front().caps);
    }
    auto* owner = new QWidget;
    auto* layout = stack<QHBoxLayout>(owner, HelpLayout::labelGap);
    for (const HelpLayout::KeyGroup& group : groups) {
        layout->addWidget(caps(group.caps), 0, Qt::AlignVCenter);
        if (group.note) {
            layout->addWidget(
                PanelText::label("(" + *group.note + ")", helpNotePoints, QFont::Normal, Tone::secondary), 0,
                Qt::AlignVCenter);
        }
    }
    return owner;
}

QWidget* entryRow(const HelpEntry& entry, QWidget* keyView, int keyWidth) {
    auto* owner = new QWidget;
    auto* layout = stack<QHBoxLayout>(owner, HelpLayout::keyDescGap);
    // The holder has the width of the column's widest key, while the key view keeps its own size
    // at the holder's left. That lines up the descriptions of all rows in the column.
    auto* holder = new QWidget;
    holder->setFixedSize(keyWidth, keyView->sizeHint().height());
    keyView->setParent(holder);
    keyView->resize(keyView->sizeHint());
    layout->addWidget(holder, 0, Qt::AlignVCenter);
    layout->addWidget(PanelText::label(entry.description, helpBodyPoints), 0, Qt::AlignVCenter);
    if (entry.isChanged) {
        QLabel* mark = PanelText::label(changedMark, helpBodyPoints, QFont::Bold, Tone::accent);
        mark->setAccessibleName(qt(changedName));
        mark->setToolTip(qt(changedTip));
        layout->addWidget(mark, 0, Qt::AlignVCenter);
    }
    layout->addStretch();
    return owner;
}

QWidget* column(const std::vector<HelpSection>& sections) {
    // Two passes: the first makes every key view and finds the widest, the second builds the rows
    // with that width. With keys 40, 95 and 60 wide, each row reserves 95. The views are kept by
    // section and entry index, so both passes must go through the sections in the same order.
    std::vector<std::vector<QWidget*>> keyViews;
    int keyWidth = 0;
    for (const HelpSection& section : sections) {
        auto& views = keyViews.emplace_back();
        for (const HelpEntry& entry : section.entries) {
            views.push_back(keys(entry));
            keyWidth = std::max(keyWidth, views.back()->sizeHint().width());
        }
    }
    auto* owner = new QWidget;
    auto* layout = stack<QVBoxLayout>(owner, HelpLayout::sectionGap);
    for (std::size_t index = 0; index < sections.size(); ++index) {
        auto* block = new QWidget;
        auto* rows = stack<QVBoxLayout>(block, HelpLayout::rowGap);
        rows->addWidget(PanelText::label(sections[index].title, helpBodyPoints, QFont::Bold));
        // The layout already puts rowGap between the title and the first row, so only the
        // difference is added here. If the gaps were 6 and 10, adding 4 would bring the distance
        // to 10.
        rows->addSpacing(whole(HelpLayout::titleGap - HelpLayout::rowGap));
        for (std::size_t entry = 0; entry < sections[index].entries.size(); ++entry) {
            rows->addWidget(entryRow(sections[index].entries[entry], keyViews[index][entry], keyWidth));
        }
        layout->addWidget(block, 0, Qt::AlignLeft);
    }
    layout->addStretch();
    return owner;
}

QWidget* columns(const std::vector<std::vector<HelpSection>>& sheet) {
    auto* owner = new QWidget;
    auto* layout = stack<QHBoxLayout>(owner, HelpLayout::columnGap);
    for (const std::vector<HelpSection>& sections : sheet) {
        // Aligned to the top so that a short column starts level with a tall one.
        layout->addWidget(column(sections), 0, Qt::AlignTop);
    }
    return owner;
}

// Moves the vertical turn to the horizontal axis: (0, -120) becomes (-120, 0).
QPoint sideways(const QPoint& delta) {
    return {delta.y(), 0};
}

/// Scroll bars that lie over the content, show while it scrolls and then fade, so they take none
/// of the card's room.
class OverlayScrollerStyle final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        return hint == SH_ScrollBar_Transient ? 1 : QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

/// The card's scroll view. The wheel scrolls it down, or sideways where it cannot scroll down or
/// with Shift held; a touchpad scrolls it both ways. It keeps every turn of the wheel, so none
/// reaches the card behind it.
class CardScrollArea final : public QScrollArea {
public:
    explicit CardScrollArea(QWidget* parent) : QScrollArea(parent) {
        auto* style = new OverlayScrollerStyle;
        // setStyle does not take ownership, so the scroll area is made the style's parent and
        // frees it. A style set on a widget is not passed on to its children, so each scroll bar
        // is given it as well.
        style->setParent(this);
        for (QWidget* styled : {static_cast<QWidget*>(this), static_cast<QWidget*>(verticalScrollBar()),
                                static_cast<QWidget*>(horizontalScrollBar())}) {
            styled->setStyle(style);
        }
    }

protected:
    void wheelEvent(QWheelEvent* event) override {
        const QScrollBar* down = verticalScrollBar();
        // Only a purely vertical turn is redirected. A touchpad movement with a horizontal part
        // goes through unchanged, even with Shift held.
        const bool turnsSideways =
            event->angleDelta().x() == 0 &&
            (event->modifiers().testFlag(Qt::ShiftModifier) || down->minimum() == down->maximum());
        if (turnsSideways) {
            // Without Shift, which would scroll a page at a time.
            QWheelEvent turned(event->position(), event->globalPosition(), sideways(event->pixelDelta()),
                               sideways(event->angleDelta()), event->buttons(),
                               event->modifiers() & ~Qt::ShiftModifier, event->phase(), event->inverted(),
                               event->source(), event->pointingDevice());
            QScrollArea::wheelEvent(&turned);
        } else {
            QScrollArea::wheelEvent(event);
        }
        // At the end of its range a scroll bar can leave the event ignored, and it would then
        // travel up to HelpWindow::wheelEvent, which sends it back to this viewport. Accepting the
        // original stops that loop; it is needed after a redirected turn too, since only the copy
        // was handled there.
        event->accept();
    }
};

/// A strip over one edge of the scrolling body, fading it into the card where more lies beyond
/// that edge. It lets clicks and the wheel through.
class EdgeFade final : public QWidget {
public:
    EdgeFade(Qt::Edge edge, QWidget* parent) : QWidget(parent), edge_(edge) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    static constexpr int depth = 28;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QColor solid = palette().color(QPalette::Window);
        QColor clear = solid;
        clear.setAlpha(0);
        // The gradient runs from the strip's top to its bottom. The solid end lies at the body's
        // outer edge: at 0 for the top strip, at 1 for the bottom one.
        QLinearGradient fade(0, 0, 0, height());
        fade.setColorAt(edge_ == Qt::TopEdge ? 1 : 0, clear);
        fade.setColorAt(edge_ == Qt::TopEdge ? 0 : 1, solid);
        painter.fillRect(rect(), fade);
    }

private:
    Qt::Edge edge_;
};

// Resizes the widget as well as measuring it. present relies on this, because it places the title,
// hint and body by their current size.
platform::AXSize sizeOf(QWidget* widget) {
    widget->adjustSize();
    const QSize size = widget->sizeHint();
    return {double(size.width()), double(size.height())};
}

/// Qt's frame within the card for a frame in the card's own points, origin at the bottom left.
QRect within(double cardHeight, const platform::AXPoint& origin, const QSize& size) {
    // Flips the vertical axis. In a card 300 high, an origin at y 20 and a height of 30 give a
    // bottom edge at 280 and a top at 250 in Qt's coordinates.
    return {whole(origin.x), whole(cardHeight - origin.y) - size.height(), size.width(), size.height()};
}

} // namespace

// A tool-tip window: window managers never activate one or give it the keyboard, yet it takes clicks.
HelpWindow::HelpWindow()
    : QWidget(nullptr,
              WindowManager::panelFlags(PanelRole::helpOverlay, Qt::ToolTip | Qt::FramelessWindowHint |
                                                                    Qt::WindowStaysOnTopHint |
                                                                    Qt::WindowDoesNotAcceptFocus)) {
    setAttribute(Qt::WA_TranslucentBackground);
    // Showing the window must not take activation from the program the user is working in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    // What tells the overlay apart from the program's other windows on the desktop.
    setWindowRole(QStringLiteral("helpOverlay"));
    WindowManager::floatOverMail(*this, PanelRole::helpOverlay);
}

HelpCardParts HelpWindow::build(const std::string& title,
                                const std::vector<std::vector<HelpSection>>& sheet) {
    // Deleting the old card also deletes the labels, body, scroll area and fades inside it. The
    // QPointer members become null by themselves, and the plain pointers are set again below.
    delete card_;
    card_ = new GlassBackground(GlassBackground::overlayRadius, this);
    QWidget* content = card_->contentWidget();
    title_ = PanelText::label(title, helpTitlePoints, QFont::DemiBold, Tone::label, content);
    hint_ = PanelText::label(scrollHint, hintPoints, QFont::Normal, Tone::secondary, content);
    // Which hint is needed is known only once the card has been laid out, so both texts are
    // measured on the one label. It is left holding the ordinary hint, and present switches it if
    // the card scrolls.
    const platform::AXSize scrollHintSize = sizeOf(hint_);
    hint_->setText(qt(hint));
    // An empty sheet still gets a body, a single line of text, so present has something to place.
    body_ = sheet.empty() ? PanelText::label(noShortcuts, helpBodyPoints, QFont::Normal, Tone::secondary)
                          : columns(sheet);
    // The parent is set before measuring because adjustSize treats a parentless widget as a window
    // and limits it to part of the screen, which would cut a large sheet short.
    body_->setParent(content);
    return {sizeOf(title_), sizeOf(hint_), sizeOf(body_), scrollHintSize};
}

// Needs the widgets of a preceding build, and the card must have been computed from the sizes that
// build returned.
void HelpWindow::present(const HelpLayout::Card& card, const platform::AXRect& frame) {
    const double height = card.size.height;
    QWidget* content = card_->contentWidget();
    card_->setGeometry(0, 0, whole(card.size.width), whole(height));
    title_->setGeometry(within(height, card.titleOrigin, title_->size()));
    if (card.scrolls()) {
        hint_->setText(qt(scrollHint));
        // The label still has the size of the ordinary hint, so it is fitted to the new text
        // before its frame is computed from that size.
        hint_->adjustSize();
    }
    hint_->setGeometry(within(height, card.hintOrigin, hint_->size()));
    if (card.scrolls()) {
        scrollArea_ = new CardScrollArea(content);
        scrollArea_->setFrameShape(QFrame::NoFrame);
        scrollArea_->setAttribute(Qt::WA_TranslucentBackground);
        // Without this the viewport would paint its own background over the glass.
        scrollArea_->viewport()->setAutoFillBackground(false);
        scrollArea_->setVerticalScrollBarPolicy(card.verticalScroller ? Qt::ScrollBarAsNeeded
                                                                      : Qt::ScrollBarAlwaysOff);
        scrollArea_->setHorizontalScrollBarPolicy(card.horizontalScroller ? Qt::ScrollBarAsNeeded
                                                                          : Qt::ScrollBarAlwaysOff);
        const platform::AXRect& area = card.bodyArea;
        scrollArea_->setGeometry(
            within(height, area.origin, QSize(whole(area.size.width), whole(area.size.height))));
        scrollArea_->setWidget(body_);
        // Must follow setWidget, which turns the body's background filling on.
        body_->setAutoFillBackground(false);
        // Called once the scroll area has its geometry, which the fades copy. As later siblings
        // they are stacked above it.
        markEdges();
    } else {
        body_->setGeometry(within(height, card.bodyOrigin, body_->size()));
    }
    setGeometry(ScreenCoordinates::current().toQt(frame));
    WindowOpacity::set(*this, 1);
    // A child created while its window is already visible stays hidden until it is shown itself.
    card_->show();
    show();
    raise();
}

void HelpWindow::markEdges() {
    const QRect area = scrollArea_->geometry();
    // A quarter of the height at most, so the two fades never cover more than half of a low body:
    // 80 high gives 20, 200 high gives the full 28.
    const int depth = std::min(EdgeFade::depth, area.height() / 4);
    QWidget* content = card_->contentWidget();
    moreAbove_ = new EdgeFade(Qt::TopEdge, content);
    moreAbove_->setGeometry(area.x(), area.y(), area.width(), depth);
    moreBelow_ = new EdgeFade(Qt::BottomEdge, content);
    // QRect's bottom is the last row inside, hence the 1. An area at y 50 and 200 high has its
    // bottom at 249, so a strip 28 deep starts at 222 and ends on that row.
    moreBelow_->setGeometry(area.x(), area.bottom() + 1 - depth, area.width(), depth);
    const QScrollBar* down = scrollArea_->verticalScrollBar();
    const auto follow = [this, down] {
        moreAbove_->setVisible(down->value() > down->minimum());
        moreBelow_->setVisible(down->value() < down->maximum());
    };
    // moreBelow_ is the context object, so both connections end when it is deleted with the card.
    connect(down, &QScrollBar::valueChanged, moreBelow_, follow);
    // The range can change when the scroll area is laid out or resized without the value moving,
    // so following the value alone would leave the lower fade out of date.
    connect(down, &QScrollBar::rangeChanged, moreBelow_, follow);
    // Sets the first state, since neither signal need come before the card is seen.
    follow();
}

void HelpWindow::scroll(HelpScroll scroll) {
    // There is no scroll area when the body fits, nor after orderOut, and the keys then do
    // nothing.
    if (scrollArea_ == nullptr) {
        return;
    }
    QScrollBar* down = scrollArea_->verticalScrollBar();
    // The same keys move the card sideways when it has no vertical range, as the wheel does.
    QScrollBar* bar = down->minimum() < down->maximum() ? down : scrollArea_->horizontalScrollBar();
    switch (scroll) {
    case HelpScroll::lineDown:
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        break;
    case HelpScroll::lineUp:
        bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
        break;
    case HelpScroll::pageDown:
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        break;
    case HelpScroll::pageUp:
        bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        break;
    }
}

void HelpWindow::wheelEvent(QWheelEvent* event) {
    // A turn of the wheel anywhere on the card scrolls its body.
    if (scrollArea_ != nullptr) {
        QCoreApplication::sendEvent(scrollArea_->viewport(), event);
    }
}

void HelpWindow::orderOut() {
    hide();
    // Clears the QPointer members too, which makes scroll and the wheel do nothing. The plain
    // pointers below would keep pointing at deleted widgets, so they are reset by hand.
    delete card_;
    title_ = nullptr;
    hint_ = nullptr;
    body_ = nullptr;
}

} // namespace kestrova::ui
