// Threads started by name: registered for crash dumps, named after the starting file and line
// (in full in the registry, cut for the kernel), and forgotten once they end.
#include "system/thread.h"

#include "platform/threadid.h"
#include "system/crash.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>

namespace {

struct Seen {
    std::atomic<bool> release{false};
    char name[kThreadNameMax + 8] = {};
    char systemName[32] = {};
    bool named = false;
};

void lookAtSelf(void* arg) {
    auto* seen = static_cast<Seen*>(arg);
    // Already named and registered when the body begins.
    seen->named = threadGetName(threadCurrentId(), seen->name, sizeof(seen->name));
    threadGetSystemName(seen->systemName, sizeof(seen->systemName));
    while (!seen->release.load()) threadSleepMs(1);
}

struct NameCase {
    std::string file;
    int line;
    std::string full;     // in the registry
    std::string system;   // what the kernel keeps
};

TEST(CreateThreadNamed, NamesRegistersAndForgets) {
    const std::string longPath = "/src/" + std::string(200, 'd') + "/renderthread.cpp";
    const NameCase cases[] = {
        {"/work/src/system/workerthread.cpp", 231, "/work/src/system/workerthread.cpp(231)", "workerthre(231)"},
        {"src\\file\\hog.cpp", 7, "src\\file\\hog.cpp(7)", "hog(7)"},
        {"noext", 1234567, "noext(1234567)", "noext(1234567)"},
        {longPath, 42, (longPath + "(42)").substr(0, kThreadNameMax), "renderthrea(42)"},
    };
    for (const NameCase& c : cases) {
        Seen seen;
        uint32_t id = 0;
        ThreadHandle t = createThreadNamed(lookAtSelf, &seen, &id, c.file.c_str(), c.line);
        ASSERT_NE(t, nullptr);
        ASSERT_NE(id, 0u);
        EXPECT_TRUE(crashThreadRegistered(id));
        char name[kThreadNameMax + 8];
        ASSERT_TRUE(threadGetName(id, name, sizeof(name)));
        EXPECT_EQ(std::string(name), c.full);
        EXPECT_LE(std::strlen(name), kThreadNameMax);
        seen.release.store(true);
        threadJoin(t);
        EXPECT_TRUE(seen.named);
        EXPECT_EQ(std::string(seen.name), c.full);
        EXPECT_EQ(std::string(seen.systemName), c.system);
        EXPECT_FALSE(threadGetName(id, name, sizeof(name)));   // ended: forgotten
        threadClose(t);
    }
    char name[16];
    EXPECT_FALSE(threadGetName(threadCurrentId(), name, sizeof(name)));   // not started by name
    EXPECT_EQ(createThreadNamed(nullptr, nullptr, nullptr, __FILE__, __LINE__), nullptr);
}

}  // namespace
