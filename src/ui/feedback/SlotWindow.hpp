#pragma once

#include "app/feedback/FeedbackPanelView.hpp"
#include "ui/panels/GlassBackground.hpp"
#include "ui/ports/WindowOpacity.hpp"

#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>
#include <functional>

namespace kestrova::ui {

/// The feedback panel's window: frameless above other windows, never active, never focused, and
/// transparent to clicks so that Mail beneath keeps working. It draws a toast row or a legend row
/// on the glass, and the legend's countdown bar.
class SlotWindow final : public QWidget, public FeedbackPanelView {
public:
    /// `fadesShow` tells whether the desktop draws a fade; where it does not, a fade-out orders the
    /// window out at once rather than leave it drawn whole until the fade's end.
    explicit SlotWindow(std::function<bool()> fadesShow = WindowOpacity::fades);

    platform::AXSize layOutToast(const Toast& toast) override;
    platform::AXSize layOutLegend(const KeyLabel& lead, const std::vector<PrefixLegendItem>& items,
                                  double widest) override;
    void setShape(const PanelInsets& insets, double cornerRadius) override;
    void setFrame(const platform::AXRect& frame) override;
    void setAlpha(double alpha) override;
    void fadeOut(double seconds) override;
    void orderFront() override;
    void orderOut() override;
    void runBar(double width, double seconds) override;
    void removeBar() override;

    /// The row now shown, for the tests.
    QWidget* content() const { return content_; }
    QWidget& bar() const { return *bar_; }
    GlassBackground& background() const { return *background_; }

private:
    platform::AXSize replaceContent(QWidget* row);

    GlassBackground* background_;
    QPointer<QWidget> content_;
    QWidget* bar_;
    QPropertyAnimation* barAnimation_;
    QPropertyAnimation* fade_;
    std::function<bool()> fadesShow_;
};

} // namespace kestrova::ui
