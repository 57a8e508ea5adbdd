#pragma once

// Building windows and typing into them in the window tests. The keys follow the program's
// modifier mapping: Command is Qt's Control key, Control is Qt's Meta key, Option is Alt.

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace kestrova::uitest {

/// Shows the window, gives it the keyboard and waits until it is on screen.
inline void showWindow(QWidget& window) {
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
}

/// ⌘ and the key, with any further modifiers.
inline void pressCommand(QWidget& target, Qt::Key key, Qt::KeyboardModifiers more = {}) {
    QTest::keyClick(&target, key, Qt::ControlModifier | more);
}

/// Control and the key, with any further modifiers.
inline void pressControl(QWidget& target, Qt::Key key, Qt::KeyboardModifiers more = {}) {
    QTest::keyClick(&target, key, Qt::MetaModifier | more);
}

} // namespace kestrova::uitest
