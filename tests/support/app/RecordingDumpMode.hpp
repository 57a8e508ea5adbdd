/*
 * Replaces a dump with one journal line holding the requested path. The permission and the engine
 * function are ignored, so `run` never asks for an engine.
 */
#pragma once

#include "app/diagnostics/DumpMode.hpp"
#include "support/app/Journal.hpp"

#include <functional>
#include <string>

namespace kestrova::fixtures {

class RecordingDumpMode final : public DumpMode {
public:
    explicit RecordingDumpMode(Journal& journal) : journal_(journal) {}
    void run(const std::string& path, AccessibilityPermission&,
             const std::function<MailEngine&()>&) override {
        journal_.note("dump.run " + path);
    }

private:
    Journal& journal_;
};

} // namespace kestrova::fixtures
