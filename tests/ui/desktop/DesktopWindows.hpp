#pragma once

// Finding the desktop program's windows by the views they hold, and pressing their buttons. The
// views declare no meta-object of their own, so only a dynamic cast can tell them apart.

#include <QApplication>
#include <QPushButton>
#include <QWidget>
#include <algorithm>

namespace kestrova::uitest {

/// Whether `widget` or one of its children is a `View`.
template <typename View> bool holds(QWidget* widget) {
    if (dynamic_cast<View*>(widget) != nullptr) {
        return true;
    }
    const QList<QWidget*> children = widget->findChildren<QWidget*>();
    return std::any_of(children.begin(), children.end(),
                       [](QWidget* child) { return dynamic_cast<View*>(child) != nullptr; });
}

/// The visible top-level window that is or holds a `View`; nothing when none shows.
template <typename View> QWidget* windowWith() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && holds<View>(widget)) {
            return widget;
        }
    }
    return nullptr;
}

/// Clicks the visible button titled `title` in `window`; false when there is none.
inline bool click(QWidget* window, const QString& title) {
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (button->text() == title && button->isVisible()) {
            button->click();
            return true;
        }
    }
    return false;
}

} // namespace kestrova::uitest
