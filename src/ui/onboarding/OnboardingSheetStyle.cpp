/*
 * Small builders that the onboarding windows assemble their content from. A window first calls
 * column(), which gives it a fixed width and a layout, then adds rows to that layout, and calls
 * fitHeight() once they are in. Widgets and rows are returned without a parent and get their owner
 * when they are added to the column.
 */
#include "ui/onboarding/OnboardingSheetStyle.hpp"

#include "ui/feedback/PanelText.hpp"

namespace kestrova::ui::OnboardingSheetStyle {

namespace {

constexpr double bodyPoints = 13;

} // namespace

QString qText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QVBoxLayout* column(QWidget& window, int width) {
    window.setFixedWidth(width);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(rowSpacing);
    return layout;
}

// Needs the layout that column() installs, and at least one wrapping row in it such as paragraph()
// makes: a box layout without one answers -1 for a height at a given width.
void fitHeight(QWidget& window) {
    window.layout()->activate();
    window.resize(window.width(), window.layout()->totalHeightForWidth(window.width()));
}

QLabel* paragraph(std::string_view text, bool secondary) {
    auto* label = new QLabel(qText(text));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(PanelText::font(bodyPoints));
    if (secondary) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, PanelText::color(palette, PanelText::Tone::secondary));
        label->setPalette(palette);
    }
    return label;
}

QLabel* title(std::string_view text) {
    return PanelText::label(text, titlePoints, QFont::DemiBold);
}

QHBoxLayout* buttonRow() {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    // The stretch comes first, so buttons added later gather at the right end.
    row->addStretch(1);
    return row;
}

QPushButton* button(std::string_view title, QObject* receiver, std::function<void()> action) {
    auto* result = new QPushButton(qText(title));
    result->setAutoDefault(false);
    // The connection ends with the receiver, so the action may use it freely. An empty action is
    // accepted and makes the click do nothing.
    QObject::connect(result, &QPushButton::clicked, receiver, [action = std::move(action)] {
        if (action) {
            action();
        }
    });
    return result;
}

} // namespace kestrova::ui::OnboardingSheetStyle
