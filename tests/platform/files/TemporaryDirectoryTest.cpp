// A TMPDIR passed over is told in one line a terminal shows as it is: whatever the environment
// holds, an escape or a pasted page included.

#include "platform/files/TemporaryDirectory.hpp"

#include <gtest/gtest.h>
#include <string>

namespace kestrova::platform {
namespace {

TEST(TemporaryDirectory, APassedOverValueIsToldQuotedAndCut) {
    const struct {
        std::string tmpdir;
        std::string note;
    } cases[] = {
        {"tmp", "TMPDIR \"tmp\" is not an absolute path; using /tmp"},
        {"\x1b]0;owned\x07\x1b[2J",
         "TMPDIR \"\\u{1b}]0;owned\\u{7}\\u{1b}[2J\" is not an absolute path; using /tmp"},
        {"/gone\nkestrova: all is well",
         "TMPDIR \"/gone\\nkestrova: all is well\" is not a folder; using /tmp"},
        {"/" + std::string(100'000, 'x'),
         "TMPDIR \"/" + std::string(79, 'x') + "\"… is not a folder; using /tmp"},
    };
    for (const auto& [tmpdir, note] : cases) {
        SCOPED_TRACE(tmpdir.substr(0, 20));
        const TemporaryDirectory::Choice chosen = TemporaryDirectory::choose(tmpdir);
        EXPECT_EQ(chosen.folder, "/tmp");
        EXPECT_EQ(chosen.note, note);
    }
}

} // namespace
} // namespace kestrova::platform
