#pragma once

#include "app/ports/SavePanel.hpp"

#include <QPointer>
#include <QWidget>

namespace kestrova::ui {

/// A file dialog for one plain-text file, modal to its window only, opening in the person's
/// documents folder (their home without one).
class QtSavePanel final : public SavePanel {
public:
    explicit QtSavePanel(QWidget& window) : window_(&window) {}

    /// Answers nothing when the window goes before the user does.
    void begin(const std::string& proposedName, Completion completion) override;

private:
    QPointer<QWidget> window_;
};

} // namespace kestrova::ui
