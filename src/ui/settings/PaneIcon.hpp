#pragma once

#include "app/settings/SettingsPaneID.hpp"

#include <QColor>
#include <QIcon>

namespace kestrova::ui {

QColor paneColor(SettingsPaneColor color);
/// The pane's symbol in white on a rounded square of its colour, `size` points across.
QIcon paneIcon(SettingsPaneID pane, int size);

} // namespace kestrova::ui
