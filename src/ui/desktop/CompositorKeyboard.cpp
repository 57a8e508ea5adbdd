#include "ui/desktop/CompositorKeyboard.hpp"

#include "core/support/Duration.hpp"
#include "ui/panels/KeyEventTranslation.hpp"

#include <QApplication>
#include <QKeyEvent>

namespace kestrova::ui {

namespace {

// A key waits this long at most for a keymap the compositor sent before it: a compositor that
// stops answering must not hold every key.
constexpr Duration catchUpLimit = Duration::milliseconds(30);

} // namespace

std::variant<std::unique_ptr<CompositorKeyboard>, std::string>
CompositorKeyboard::follow(platform::XkbKeyboardLayouts& layouts, LayoutScanner& scanner) {
    std::unique_ptr<CompositorKeyboard> keyboard(new CompositorKeyboard(layouts, scanner));
    auto followed = platform::WaylandKeymap::follow(keyboard->keymap_);
    if (auto* why = std::get_if<std::string>(&followed)) {
        return std::move(*why);
    }
    keyboard->connection_ = std::move(std::get<0>(followed));
    keyboard->notices_ =
        std::make_unique<QSocketNotifier>(keyboard->connection_->fileDescriptor(), QSocketNotifier::Read);
    QObject::connect(keyboard->notices_.get(), &QSocketNotifier::activated, keyboard.get(),
                     [raw = keyboard.get()] {
                         // A compositor gone stops the following; the layout stays the last one read.
                         if (!raw->connection_->dispatch()) {
                             raw->notices_->setEnabled(false);
                         }
                     });
    scanner.rescan();
    readScanCodesOn(&keyboard->keymap_);
    qApp->installEventFilter(keyboard.get());
    return keyboard;
}

CompositorKeyboard::CompositorKeyboard(platform::XkbKeyboardLayouts& layouts, LayoutScanner& scanner)
    : layouts_(layouts), scanner_(scanner), keymap_(layouts) {}

CompositorKeyboard::~CompositorKeyboard() {
    readScanCodesOn(nullptr);
}

bool CompositorKeyboard::eventFilter(QObject* watched, QEvent* event) {
    // A key reaches its window once, then each widget it is offered to: it is read at the window.
    if (event->type() != QEvent::KeyPress || !watched->isWindowType()) {
        return QObject::eventFilter(watched, event);
    }
    const auto& key = static_cast<const QKeyEvent&>(*event);
    const auto code = key.nativeScanCode();
    const auto keysym = key.nativeVirtualKey();
    const auto modifiers = key.nativeModifiers();
    const auto before = layouts_.currentLayout();
    if (!keymap_.givesKey(code, keysym, modifiers) && notices_->isEnabled() &&
        !connection_->catchUp(catchUpLimit)) {
        notices_->setEnabled(false);
    }
    keymap_.keyPressed(code, keysym, modifiers);
    const auto after = layouts_.currentLayout();
    if ((before ? before->layoutData : nullptr) != (after ? after->layoutData : nullptr)) {
        scanner_.rescan();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kestrova::ui
