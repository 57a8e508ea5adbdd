#pragma once

#include "ui/pickers/PickerLineDelegate.hpp"

namespace kestrova::ui {

/// Draws a mailbox match: the folder symbol and the path, its matched letters bold, the mailbox's
/// own name strongest, and the start of a long path cut so that the name stays visible.
class MailboxMatchDelegate final : public PickerLineDelegate {
public:
    explicit MailboxMatchDelegate(QObject* parent);
};

} // namespace kestrova::ui
