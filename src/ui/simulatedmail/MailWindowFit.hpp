#pragma once

#include <QObject>
#include <QRect>
#include <QWidget>

namespace kestrova::ui {

/// Keeps the simulated Mail's window, frame and all, inside the area its screen leaves to windows
/// (the screen less a task bar) each time it shows: a window that does not fit there shrinks into
/// it and moves to its top left. A window manager frames a window only once it is mapped, so a
/// window shown without a known frame is fitted again as soon as its frame is known.
class MailWindowFit final : public QObject {
public:
    /// Fits `window` now and every time it shows, for as long as it lives.
    static void keep(QWidget& window);

    /// `frame` shrunk to the size of `area` where it is larger, and moved as little as keeps it
    /// inside, its top left first.
    static QRect fitted(QRect frame, const QRect& area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;

    static void fit(QWidget& window);

    /// Shown before its frame was known: the first move or resize with a frame around it fits it.
    bool framePending_ = false;
};

} // namespace kestrova::ui
