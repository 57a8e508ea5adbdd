#pragma once

#include <QWidget>
#include <string_view>

namespace kestrova::uitest {

/// When KESTROVA_SCREENSHOTS names a folder, saves what the window shows now as
/// `<folder>/<test>-<window>.png`, so a person can look at what the tests built. Does nothing
/// otherwise.
void saveScreenshot(QWidget& window, std::string_view windowName);

} // namespace kestrova::uitest
