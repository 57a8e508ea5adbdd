#pragma once

#include <QWidget>
#include <functional>

namespace kestrova::ui {

/// One pane of the Settings window. The window makes it the first time its pane is chosen and
/// keeps it; after every change of a model it calls `refresh`, which updates the pane's widgets
/// in place, so focus, selection and typing survive.
class SettingsPane : public QWidget {
public:
    using QWidget::QWidget;

    /// Draws the models' current state.
    virtual void refresh() = 0;
    /// A change was refused: the next `refresh` shows what is stored also in a field being typed
    /// in.
    virtual void dropEdits() {}
    /// The pane came on screen, or left it.
    virtual void paneShown() {}
    virtual void paneHidden() {}

    /// Set by the window: asks for every pane to be drawn again soon.
    void setRefreshRequest(std::function<void()> request) { refreshRequest_ = std::move(request); }

protected:
    /// For a control that changed a value the model does not publish.
    void requestRefresh() const {
        if (refreshRequest_) {
            refreshRequest_();
        }
    }

private:
    std::function<void()> refreshRequest_;
};

} // namespace kestrova::ui
