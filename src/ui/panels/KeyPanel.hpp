#pragma once

#include "app/panels/KeyPanelRouting.hpp"
#include "app/panels/KeyPanelWindow.hpp"
#include "ui/panels/GlassBackground.hpp"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace kestrova::ui {

/// The floating panel of every picker: frameless, above other windows, able to take the keyboard
/// while the application stays in the background. Keys pressed in it go through `routing` before
/// its focused widget sees them; an Escape nothing else took cancels.
class KeyPanel final : public QWidget, public KeyPanelWindow {
public:
    /// The height before the picker first places the panel.
    static constexpr int initialHeight = 200;

    explicit KeyPanel(int width);
    ~KeyPanel() override;

    KeyPanelRouting routing;
    /// The panel lost the keyboard; its session decides on the next turn whether that ends it.
    std::function<void()> onResignKey;

    GlassBackground& background() const { return *background_; }
    /// The widget that takes the typed keys whenever the panel is focused.
    void setField(QWidget* field) { field_ = field; }

    void orderFrontAndMakeKey() override;
    bool isKey() const override;
    void orderOut(bool handBack) override;
    bool isVisible() const override { return QWidget::isVisible(); }
    void setAlpha(double alpha) override;
    void setFrame(const platform::AXRect& frame) override;
    void focusField() override;
    void typeKey(const KeyEvent& event) override;
    bool hasShadow() const override { return true; }
    void invalidateShadow() override;
    void setOnCancel(std::function<void()> onCancel) override;
    void setOnHidden(std::function<void()> onHidden) override { onHidden_ = std::move(onHidden); }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    /// Takes a key that reached `host`, the window whose keys the panel takes, and ends the panel on
    /// a click elsewhere; true when the event goes no further.
    bool takeHostsInput(const QWidget& host, QObject& receiver, QEvent& event);
    /// Follows the window shown last that gets the keyboard as it shows (no floating card, tool tip
    /// or popup menu), until a window other than the panel is activated.
    void noteShownOrActivated(QObject& receiver, QEvent::Type type);

    GlassBackground* background_;
    QWidget* field_ = nullptr;
    std::function<void()> onHidden_;
    /// The window that had the keyboard before the panel took it.
    QPointer<QWidget> previousKey_;
    /// The window shown last while no window has been activated since: its activation may still be
    /// on the way.
    QPointer<QWidget> lastShown_;
    /// The window activated last when that was its first activation since it was shown last.
    QPointer<QWidget> firstActivated_;
};

} // namespace kestrova::ui
