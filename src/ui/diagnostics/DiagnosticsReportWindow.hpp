#pragma once

#include "app/diagnostics/DiagnosticsReportView.hpp"
#include "app/ports/SavePanel.hpp"
#include "ui/panels/EditingWindow.hpp"

#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <functional>
#include <memory>

namespace kestrova::ui {

/// The report window: the note field, the report's whole text read-only in a monospaced font, and
/// Cancel (Escape), Save… and Email to Support (Return outside the note). Draws and forwards only;
/// the report controller decides.
class DiagnosticsReportWindow final : public EditingWindow {
public:
    using MakeSavePanel = std::function<std::unique_ptr<SavePanel>(QWidget& window)>;

    static constexpr int width = 680;
    static constexpr int height = 620;

    DiagnosticsReportWindow(std::function<void()> terminate, const MakeSavePanel& makeSavePanel);

    /// A view for the controller that owns one window; the window goes when the view does.
    static std::unique_ptr<DiagnosticsReportView> makeView(std::function<void()> terminate,
                                                           MakeSavePanel makeSavePanel);

    QPlainTextEdit& note() { return *note_; }
    QPlainTextEdit& report() { return *report_; }
    QPushButton& cancelButton() { return *cancel_; }
    QPushButton& saveButton() { return *save_; }
    QPushButton& emailButton() { return *email_; }
    SavePanel& savePanel() { return *savePanel_; }

    void present(const QString& noteBlock, const QString& facts, DiagnosticsReportView::Actions actions);
    /// Replaces the first block of the report text, keeping where the view is scrolled to.
    void showNoteBlock(const QString& noteBlock);

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    void centre();

    QPlainTextEdit* note_ = nullptr;
    QPlainTextEdit* report_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* email_ = nullptr;
    std::unique_ptr<SavePanel> savePanel_;
    DiagnosticsReportView::Actions actions_;
    qsizetype noteBlockLength_ = 0;
};

} // namespace kestrova::ui
