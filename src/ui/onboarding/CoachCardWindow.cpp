/*
 * Builds the card for the given content as a fresh widget tree and swaps it for the previous one
 * inside the window's content widget. A rebuild picks the tour step or the login question, and the
 * builder of the latter also records the check box that installsUpdates() reads. Clicks go through
 * the stored actions, looked up at the moment of the click. The height is measured on the current
 * card, so fittingHeight() is meaningful only after a rebuild.
 */
#include "ui/onboarding/CoachCardWindow.hpp"

#include "app/onboarding/CoachCardPanel.hpp"
#include "ui/feedback/PanelText.hpp"
#include "ui/panels/CardButton.hpp"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace kestrova::ui {

namespace {

using PanelText::Tone;

constexpr int outerSpacing = 10;
constexpr int bottomInset = 14;
constexpr int cardRowSpacing = 12;
constexpr int buttonSpacing = 8;
/// Titles and details wrap at this width: the card less its insets, the key cap and its gap.
constexpr int textWidth = 252;
constexpr double cardTitlePoints = 15;
constexpr double detailPoints = 12.5;
constexpr int keyCapSize = 40;
constexpr int keyCapPadding = 16;
constexpr double keyCapRadius = 8;
constexpr int keyPoints = 20;
constexpr int dotSize = 6;
constexpr int dotSpacing = 5;
constexpr double edgeAlpha = 0.18;
constexpr double emptyDotAlpha = 0.2;

// The length is passed along because a string_view need not end in a null character.
QString cardText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

/// A plain-text label that wraps at the text width, and is measured at the width it is given.
class WrappingLabel final : public QLabel {
public:
    // Plain text keeps characters such as < from being read as markup. The tone's colour is worked
    // out from the label's own palette once, here, and stored in it.
    WrappingLabel(std::string_view text, double points, QFont::Weight weight, Tone tone)
        : QLabel(cardText(text)) {
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setFont(PanelText::font(points, weight));
        QPalette shade = palette();
        shade.setColor(QPalette::WindowText, PanelText::color(shade, tone));
        setPalette(shade);
        setMaximumWidth(textWidth);
    }

    // A layout may ask about a width the label can never take. Asked for 340, it answers for 252,
    // its maximum; the height for 340 could be a line short of what the text needs once wrapped.
    int heightForWidth(int width) const override {
        return QLabel::heightForWidth(std::min(width, maximumWidth()));
    }
};

QLabel* wrapping(std::string_view text, double points, QFont::Weight weight, Tone tone) {
    return new WrappingLabel(text, points, weight, tone);
}

/// The key to press, in a rounded cap that stays square unless the key's text needs more room.
class KeyCap final : public QWidget {
public:
    explicit KeyCap(const std::string& key) {
        auto* label = new QLabel(cardText(key), this);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        font.setPixelSize(keyPoints);
        font.setWeight(QFont::DemiBold);
        label->setFont(font);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(label);
        // The label's hint counts only after its font is set, so this comes last. A text 18 wide
        // gives 18 + 16 = 34 and the cap stays 40 by 40; one 50 wide makes it 66 by 40.
        setFixedSize(std::max(keyCapSize, label->sizeHint().width() + keyCapPadding), keyCapSize);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(PanelText::wash(palette(), edgeAlpha), 1));
        // A pen 1 wide reaches half a unit to either side of its path, so the path is moved in by
        // 0.5 to keep the whole edge within the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), keyCapRadius, keyCapRadius);
    }
};

class Dot final : public QWidget {
public:
    explicit Dot(bool filled) : filled_(filled) {
        setFixedSize(dotSize, dotSize);
        setObjectName(filled ? "filledDot" : "emptyDot");
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(filled_ ? PanelText::color(palette(), Tone::accent)
                                 : PanelText::wash(palette(), emptyDotAlpha));
        painter.drawEllipse(QRectF(rect()));
    }

private:
    bool filled_;
};

QHBoxLayout* row(int spacing) {
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

CoachCardWindow::CoachCardWindow() : ReminderWindow(CoachCardPanel::cornerRadius) {
    setFixedWidth(static_cast<int>(CoachCardPanel::width));
    auto* layout = new QVBoxLayout(contentWidget());
    layout->setContentsMargins(0, 0, 0, 0);
}

// Leaves exactly one card in the layout. The old one is taken out and hidden at once, since it
// lives on until the event loop deletes it and would otherwise still take up room beside the new
// card.
void CoachCardWindow::rebuild(const CoachContent& content) {
    // Later, not now: the old card's button may be the one whose click led here.
    if (card_ != nullptr) {
        contentWidget()->layout()->removeWidget(card_);
        card_->hide();
        card_->deleteLater();
    }
    // The check box belongs to the card being dropped, so the pointer is cleared before it can
    // dangle. Only loginCard() sets it again, which is why installsUpdates() answers false during
    // a tour step.
    updatesBox_ = nullptr;
    const auto* step = std::get_if<CoachContent::Step>(&content.value);
    // Content that holds no step gets the login card.
    card_ = step ? stepCard(*step) : loginCard();
    contentWidget()->layout()->addWidget(card_);
    card_->show();
}

QWidget* CoachCardWindow::stepCard(const CoachContent::Step& step) {
    // The position must be an index into the step's own list.
    const TourStep& shown = step.steps.at(step.position);
    auto* card = new QWidget;
    auto* outer = new QVBoxLayout(card);
    const int pad = static_cast<int>(CoachCardPanel::pad);
    outer->setContentsMargins(pad, pad, pad, bottomInset);
    outer->setSpacing(outerSpacing);

    QHBoxLayout* heading = row(cardRowSpacing);
    heading->addWidget(new KeyCap(shown.key), 0, Qt::AlignVCenter);
    // The stretch of 1 gives the title the room to the right of the cap, which keeps its fixed
    // size.
    heading->addWidget(wrapping(shown.title, cardTitlePoints, QFont::DemiBold, Tone::label), 1,
                       Qt::AlignVCenter);
    outer->addLayout(heading);
    outer->addWidget(wrapping(shown.detail, detailPoints, QFont::Normal, Tone::secondary));

    QHBoxLayout* footer = row(0);
    QHBoxLayout* dots = row(dotSpacing);
    // The panel decides how many dots there are and which are filled; this only turns each flag
    // into a widget, in order.
    for (const bool filled : CoachCardPanel::progressDots(step)) {
        dots->addWidget(new Dot(filled));
    }
    footer->addLayout(dots);
    footer->addStretch(1);
    auto* skip = new CardButton(cardText(CoachCardPanel::skipTitle), false);
    // The action is read from the window on each click and not copied into the card, so
    // setActions() may come after rebuild() and still take effect. An action that was not set
    // makes the click do nothing.
    connect(skip, &QPushButton::clicked, this, [this] {
        if (actions_.skip) {
            actions_.skip();
        }
    });
    footer->addWidget(skip, 0, Qt::AlignVCenter);
    outer->addLayout(footer);
    return card;
}

QWidget* CoachCardWindow::loginCard() {
    auto* card = new QWidget;
    auto* outer = new QVBoxLayout(card);
    const int pad = static_cast<int>(CoachCardPanel::pad);
    outer->setContentsMargins(pad, pad, pad, bottomInset);
    outer->setSpacing(outerSpacing);
    outer->addWidget(wrapping(CoachCardPanel::loginTitle, cardTitlePoints, QFont::DemiBold, Tone::label));
    outer->addWidget(wrapping(CoachCardPanel::loginBody, detailPoints, QFont::Normal, Tone::secondary));

    updatesBox_ = new QCheckBox(cardText(CoachCardPanel::updatesTitle));
    // Each rebuild of this card starts with the box ticked; an earlier choice is not carried over.
    updatesBox_->setChecked(true);
    updatesBox_->setFocusPolicy(Qt::NoFocus);
    updatesBox_->setFont(PanelText::font(detailPoints));
    outer->addWidget(updatesBox_);

    QHBoxLayout* buttons = row(buttonSpacing);
    buttons->addStretch(1);
    auto* notNow = new CardButton(cardText(CoachCardPanel::notNowTitle), false);
    auto* start = new CardButton(cardText(CoachCardPanel::startAtLoginTitle), true);
    connect(notNow, &QPushButton::clicked, this, [this] {
        if (actions_.notNow) {
            actions_.notNow();
        }
    });
    connect(start, &QPushButton::clicked, this, [this] {
        if (actions_.startAtLogin) {
            actions_.startAtLogin();
        }
    });
    buttons->addWidget(notNow);
    buttons->addWidget(start);
    outer->addLayout(buttons);
    return card;
}

double CoachCardWindow::fittingHeight() {
    // Measured on the card itself: the window's own layout knows nothing of heights for widths
    // until it was first shown.
    if (card_ == nullptr) {
        return 0;
    }
    // Activating the layout first brings it up to date with the widgets just added. The wrapping
    // labels then make the height depend on the width, for which the window's fixed width is used;
    // the plain size hint serves a card without such rows.
    QLayout* card = card_->layout();
    card->activate();
    return card->hasHeightForWidth() ? card->totalHeightForWidth(width()) : card->totalSizeHint().height();
}

} // namespace kestrova::ui
