#pragma once

#include "app/settings/SettingsModel.hpp"

#include <QColor>
#include <QIcon>

namespace kestrova::ui {

QColor paneColor(SettingsModel::PaneColor color);
/// The pane's symbol in white on a rounded square of its colour, `size` points across.
QIcon paneIcon(SettingsModel::Pane pane, int size);

} // namespace kestrova::ui
