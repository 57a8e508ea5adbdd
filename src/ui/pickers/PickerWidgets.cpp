/*
 * Builds the widgets that pickers are put together from, styled alike through `PickerStyle`. Each
 * widget is created under the parent passed in, which then owns it; the small structs returned
 * only point at the parts a panel needs later. Once a panel has new lines, `settle` remembers the
 * measured inset and lays the panel out, and `showStatus` fills or hides the status line.
 */
#include "ui/pickers/PickerWidgets.hpp"

#include "ui/pickers/PickerStyle.hpp"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>

namespace kestrova::ui::PickerWidgets {

namespace {

constexpr int searchHeaderHeight = 51;
constexpr int titledHeaderHeight = 75;
constexpr int footerHeight = 27;

QFrame* line(QFrame::Shape shape, QWidget* parent) {
    auto* result = new QFrame(parent);
    result->setFrameShape(shape);
    result->setFrameShadow(QFrame::Plain);
    QPalette palette = result->palette();
    // A plain frame draws its line in the window text colour, so that role is recoloured rather
    // than a background one.
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Mid));
    result->setPalette(palette);
    return result;
}

} // namespace

QString qtText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QLabel* label(double size, QFont::Weight weight, QWidget* parent) {
    auto* result = new QLabel(parent);
    // Text that happens to look like markup is shown as it stands.
    result->setTextFormat(Qt::PlainText);
    result->setFont(PickerStyle::font(size, weight));
    QPalette palette = result->palette();
    palette.setColor(QPalette::WindowText, PickerStyle::secondaryColour(palette));
    result->setPalette(palette);
    return result;
}

QLabel* label(std::string_view text, double size, QFont::Weight weight, QWidget* parent) {
    QLabel* result = label(size, weight, parent);
    result->setText(qtText(text));
    return result;
}

QLabel* symbolIcon(std::string_view symbol, int points, int width, QWidget* parent) {
    auto* icon = new QLabel(parent);
    QPixmap pixmap(width, width);
    // A new pixmap's content is undefined, so it is cleared before the symbol is painted in its
    // middle.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    PickerStyle::paintSymbol(painter, QRectF(pixmap.rect()), symbol, points,
                             PickerStyle::secondaryColour(icon->palette()));
    painter.end();
    icon->setPixmap(pixmap);
    icon->setFixedWidth(width);
    icon->setAlignment(Qt::AlignCenter);
    return icon;
}

FieldLineEdit* searchField(double size, std::string_view placeholder, QWidget* parent) {
    auto* field = new FieldLineEdit(parent);
    field->setFrame(false);
    field->setFont(PickerStyle::font(size));
    field->setPlaceholderText(qtText(placeholder));
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(palette);
    return field;
}

QFrame* separator(QWidget* parent) {
    QFrame* result = line(QFrame::HLine, parent);
    result->setFixedHeight(1);
    return result;
}

QFrame* verticalSeparator(QWidget* parent) {
    QFrame* result = line(QFrame::VLine, parent);
    result->setFixedWidth(1);
    return result;
}

QVBoxLayout* column(KeyPanel& panel) {
    // Constructing the layout on the content widget installs it there; `settle` relies on finding
    // it through `layout()`.
    auto* column = new QVBoxLayout(panel.background().contentWidget());
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

void settle(KeyPanel& panel, const PickerListView& list, double rowHeight, double& inset) {
    // Only a plausible top is taken: with rows 28 high, 10 is stored, while a list without rows, a
    // top of -46 after scrolling, or 28 itself leaves `inset` alone. The list passed in keeps its
    // margins; the new value serves lists built with it later.
    if (const std::optional<double> top = list.firstRowTop(); top && *top > 0 && *top < rowHeight) {
        inset = *top;
    }
    // Runs the pending layout now rather than when the event loop next gets to it, so that the
    // caller goes on with the new geometry.
    panel.background().contentWidget()->layout()->activate();
}

SearchHeader searchHeader(std::string_view placeholder, std::string_view accessibleName, QWidget* parent) {
    auto* header = new QWidget(parent);
    header->setFixedHeight(searchHeaderHeight);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 0, 18, 0);
    row->setSpacing(8);
    row->addWidget(symbolIcon("magnifyingglass", 15, 20, header));
    FieldLineEdit* field = searchField(17, placeholder, header);
    field->setAccessibleName(qtText(accessibleName));
    row->addWidget(field);
    return {header, field};
}

TitledHeader titledHeader(std::string_view symbol, std::string_view placeholder, QWidget* parent) {
    auto* header = new QWidget(parent);
    header->setFixedHeight(titledHeaderHeight);
    auto* column = new QVBoxLayout(header);
    column->setContentsMargins(0, 10, 0, 0);
    column->setSpacing(6);
    QLabel* title = label(11, QFont::DemiBold, header);
    title->setContentsMargins(18, 0, 18, 0);
    column->addWidget(title);
    // Has no parent until `addLayout` below hands it to the column.
    auto* row = new QHBoxLayout();
    row->setContentsMargins(16, 0, 18, 0);
    row->setSpacing(8);
    row->addWidget(symbolIcon(symbol, 17, 22, header));
    FieldLineEdit* field = searchField(20, placeholder, header);
    row->addWidget(field);
    column->addLayout(row);
    // Takes up the height left over, so that the title and the field stay at the top of the
    // fixed-height header.
    column->addStretch();
    return {header, title, field};
}

Footer footer(std::string_view hint, QWidget* parent) {
    auto* bar = new QWidget(parent);
    bar->setFixedHeight(footerHeight);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 0, 16, 0);
    QLabel* left = label(hint, 11.5, QFont::Normal, bar);
    QLabel* right = label(11.5, QFont::Normal, bar);
    row->addWidget(left);
    // Pushes the hint to the left and the second label, empty until a caller fills it, to the
    // right.
    row->addStretch();
    row->addWidget(right);
    return {bar, left, right};
}

StatusList statusList(double inset, QWidget* parent) {
    auto* area = new QWidget(parent);
    auto* stack = new QGridLayout(area);
    stack->setContentsMargins(0, 0, 0, 0);
    auto* list = new PickerListView(inset, area);
    QLabel* status = label(13, QFont::Normal, area);
    status->setAlignment(Qt::AlignCenter);
    status->setContentsMargins(18, 0, 18, 0);
    status->hide();
    // Both widgets share one cell, so the status line lies over the list rather than taking height
    // from it; created later, it is also stacked above.
    stack->addWidget(list, 0, 0);
    stack->addWidget(status, 0, 0);
    return {area, list, status};
}

void showStatus(QLabel& status, const std::optional<std::string>& text) {
    // An empty string still shows the label, only without words; it takes a missing text to hide
    // it.
    status.setText(text ? QString::fromStdString(*text) : QString());
    status.setVisible(text.has_value());
}

} // namespace kestrova::ui::PickerWidgets
