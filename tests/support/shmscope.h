// Keeps a test's shared memory away from other test programs and from the user's own clients:
// a scope of its own for the shared objects, a runtime folder of its own for their mutexes, and
// shared memory allowed. Processes forked from the test share all three.
#pragma once

#include "platform/shm.h"
#include "support/testutil.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace vtrtest {

class ScopedSharedMemory {
public:
    static constexpr char kScopeVariable[] = "VTR_TEST_SHM_SCOPE";

    // The caller turns shared memory on: this helper sees only the platform layer.
    ScopedSharedMemory() {
        static int counter = 0;
        scope_ = "t" + std::to_string(getpid()) + "-" + std::to_string(counter++);
        const char* old = std::getenv("XDG_RUNTIME_DIR");
        if (old) {
            savedRuntime_ = old;
            hadRuntime_ = true;
        }
        setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
        shmSetNameScope(scope_.c_str());
    }
    ~ScopedSharedMemory() {
        removeObjects();
        shmSetNameScope(nullptr);
        if (hadRuntime_)
            setenv("XDG_RUNTIME_DIR", savedRuntime_.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }
    ScopedSharedMemory(const ScopedSharedMemory&) = delete;
    ScopedSharedMemory& operator=(const ScopedSharedMemory&) = delete;

    // For a test program started again as a child: the variable that carries the scope, and
    // the call that takes it up there.
    std::string childEnvironment() const { return std::string(kScopeVariable) + "=" + scope_; }
    static bool adoptFromEnvironment() {
        const char* scope = std::getenv(kScopeVariable);
        if (!scope) return false;
        shmSetNameScope(scope);
        return true;
    }

    // What the system calls the objects of this scope begin with.
    std::string prefix() const { return "vtr-" + std::to_string(geteuid()) + "-" + scope_ + "-"; }
    // The path of an object of this scope in the shared-memory folder.
    std::string objectPath(const std::string& safeName) const {
        return "/dev/shm/" + prefix() + safeName;
    }
    bool objectExists(const std::string& safeName) const {
        std::error_code ec;
        return std::filesystem::exists(objectPath(safeName), ec);
    }
    // Objects left by children that ended without a normal exit.
    void removeObjects() const {
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", ec)) {
            if (entry.path().filename().string().rfind(prefix(), 0) == 0)
                std::filesystem::remove(entry.path(), ec);
        }
    }

private:
    TempDir runtime_;
    std::string scope_;
    std::string savedRuntime_;
    bool hadRuntime_ = false;
};

}  // namespace vtrtest
