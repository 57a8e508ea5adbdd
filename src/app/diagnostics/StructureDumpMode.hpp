#pragma once

// The one-shot run started with "--dump-ax PATH": once trusted, read the structure of Mail's
// focused window, write its privacy-safe rendering to PATH and end the process. A status file
// beside the output tells an outside caller how far the run got.

#include "app/diagnostics/DumpMode.hpp"
#include "app/ports/Application.hpp"

#include <filesystem>
#include <ostream>

namespace kestrova {

class StructureDumpMode final : public DumpMode {
public:
    inline static const std::string statusSuffix = ".status";

    StructureDumpMode(Application& application, std::ostream& errors)
        : application_(application), errors_(errors) {}

    void run(const std::string& path, AccessibilityPermission& permission,
             const std::function<MailEngine&()>& engine) override;

private:
    void write(const std::filesystem::path& output, const std::string& text);

    Application& application_;
    std::ostream& errors_;
};

} // namespace kestrova
