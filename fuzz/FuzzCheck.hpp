#pragma once

// What the fuzz targets share: a check that stops the run with a message, so that libFuzzer saves
// the input that broke it.

#include <cstdio>
#include <cstdlib>

namespace kestrova::fuzz {

inline void require(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

} // namespace kestrova::fuzz
