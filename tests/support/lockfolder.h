// Keeps the cross-process mutexes of a test program away from the real user's runtime folder.
#pragma once

#include "support/testutil.h"

#include <cstdlib>
#include <string>

namespace vtrtest {

// Every program that includes this points $XDG_RUNTIME_DIR at a scratch folder before main,
// so that its lock files, and the running-client marks it counts, are its own.
inline TempDir& lockScratchRuntime() {
    static TempDir runtime;
    return runtime;
}
inline const bool kLockRuntimeIsolated = [] {
    setenv("XDG_RUNTIME_DIR", lockScratchRuntime().path().c_str(), 1);
    return true;
}();

// The folder the lock files go to.
inline std::string lockFolderPath() {
    (void)kLockRuntimeIsolated;
    return lockScratchRuntime().path() + "/vtr";
}

}  // namespace vtrtest
