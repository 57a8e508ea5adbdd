#pragma once

// The save panel port: asks the user where to save a plain-text file, as a sheet on a window.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace kestrova {

class SavePanel {
public:
    /// The chosen location; nothing when the user cancelled.
    using Completion = std::function<void(std::optional<std::filesystem::path> location)>;

    virtual ~SavePanel() = default;

    /// Returns at once and answers on the main thread once the user is done.
    virtual void begin(const std::string& proposedName, Completion completion) = 0;
};

} // namespace kestrova
