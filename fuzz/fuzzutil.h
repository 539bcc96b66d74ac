// Shared by the fuzz programs: a sink for the error reports bad input is expected to cause,
// and a check that stops the run when an invariant breaks.
#pragma once

namespace fuzz {

inline void quiet(const char*) {}

inline void check(bool ok) {
    if (!ok) __builtin_trap();
}

}  // namespace fuzz
