#pragma once

#include "app/panels/EditingWindowRouting.hpp"

#include <QWidget>
#include <functional>

namespace kestrova::ui {

/// A titled window of an application without a main menu: ⌘W closes it through `close()` (so a
/// `closeEvent` that ignores the event keeps it open), ⌘Q asks the application to terminate, and
/// the edit shortcuts act on its focused widget.
class EditingWindow : public QWidget {
public:
    explicit EditingWindow(std::function<void()> terminate, QWidget* parent = nullptr);
    ~EditingWindow() override;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    EditingWindowRouting routing_;
};

} // namespace kestrova::ui
