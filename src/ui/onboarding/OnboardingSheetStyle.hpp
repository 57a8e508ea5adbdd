#pragma once

// What the welcome and Accessibility windows share: their padded column, the heading beside the
// product mark, wrapping plain-text labels and the bottom row of buttons.

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <functional>
#include <string_view>

namespace kestrova::ui::OnboardingSheetStyle {

inline constexpr int padding = 24;
inline constexpr int rowSpacing = 14;
inline constexpr int markSize = 48;
inline constexpr double titlePoints = 17;

QString qText(std::string_view text);
/// The window's column: padded on every side, rows 14 points apart, `width` wide.
QVBoxLayout* column(QWidget& window, int width);
/// Makes the window as high as its content needs at its width; its top-left corner stays.
void fitHeight(QWidget& window);
/// A plain-text label shown at its full height, wrapping as it needs.
QLabel* paragraph(std::string_view text, bool secondary = false);
/// The title beside the mark, in the sheet's title font.
QLabel* title(std::string_view text);
/// A row with flexible space and then the buttons.
QHBoxLayout* buttonRow();
QPushButton* button(std::string_view title, QObject* receiver, std::function<void()> action);

} // namespace kestrova::ui::OnboardingSheetStyle
