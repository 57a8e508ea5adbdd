#pragma once

#include "app/settings/RecordingLine.hpp"

#include <QWidget>

class QLabel;

namespace kestrova::ui {

class FormLabel;

/// The prompt under a row whose key is recorded and, in orange, why the last key was refused. It
/// has no control: Esc ends the recording, as the prompt says.
class RecordingLineView final : public QWidget {
public:
    explicit RecordingLineView(QWidget* parent = nullptr);

    void setLine(const RecordingLine& line);
    FormLabel& prompt() { return *prompt_; }
    /// Hidden while nothing was refused.
    FormLabel& refusal() { return *refusal_; }

private:
    FormLabel* prompt_;
    QWidget* refusalRow_;
    FormLabel* refusal_;
};

} // namespace kestrova::ui
