/*
 * Shows the pane's title centred in secondary colour, set once in the constructor, so a refresh
 * has nothing to redraw.
 */
#include "ui/settings/PlaceholderPane.hpp"

#include "ui/settings/FormLabel.hpp"

#include <QVBoxLayout>

namespace kestrova::ui {

PlaceholderPane::PlaceholderPane(SettingsModel::Pane pane) {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new FormLabel(title(pane), NamedColor::secondary, FormLabel::Font::title), 0,
                      Qt::AlignCenter);
}

} // namespace kestrova::ui
