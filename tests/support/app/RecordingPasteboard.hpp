#pragma once

#include "app/ports/Pasteboard.hpp"
#include "support/app/Journal.hpp"

#include <string>

namespace kestrova::fixtures {

/// A pasteboard that notes each write and holds what was written last.
class RecordingPasteboard final : public Pasteboard {
public:
    explicit RecordingPasteboard(Journal& journal) : journal_(journal) {}

    void replaceWithPlainText(const std::string& written) override {
        journal_.note("pasteboard " + written);
        text = written;
    }

    std::string text;

private:
    Journal& journal_;
};

} // namespace kestrova::fixtures
