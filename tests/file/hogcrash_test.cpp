// Hog archives across process deaths and between processes: every kind of change is carried out
// by a child killed before each of its writes, flushes and truncations (and again with the
// writes since the last flush undone, as a power cut would lose them); the archive then opens
// with the old or the new content, never damaged. Two processes adding to one archive both see
// every file, and the reloading one hears once of each.
#include "file/hog.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "file/hogdatalist.h"
#include "file/hogfixture.h"
#include "support/child.h"

namespace {

using vtrtest::HogScratch;
using vtrtest::HogFixtureFile;
using vtrtest::HogState;
using vtrtest::hogGet32;
using vtrtest::hogMake;
using vtrtest::hogOpen;
using vtrtest::hogReadBytes;
using vtrtest::hogStateOf;
using vtrtest::hogWriteBytes;

std::string textOf(size_t n, char seed) { return vtrtest::hogText(n, seed, "crash text "); }

uint8_t* bytes(const std::string& s) {
    return vtrtest::hogCopyBytes(s);
}

// ---- The child's write hook ----

struct Undo {
    uint64_t position;
    std::string before;
    int64_t length;   // of the file before the write
};

struct CrashPlan {
    int killAt = 0;     // the event to die before (1 = the first)
    bool dropUnflushed = false;
    int events = 0;
    std::vector<Undo> unflushed;
};
CrashPlan g_plan;

int64_t lengthOf(int fd) {
    off_t end = lseek(fd, 0, SEEK_END);
    return end < 0 ? 0 : static_cast<int64_t>(end);
}

void crashHook(HogWriteEvent event, const char* path, uint64_t position, const void*, size_t size) {
    ++g_plan.events;
    int fd = open(path, O_RDWR);
    if (fd < 0) return;
    if (g_plan.events == g_plan.killAt) {
        // A power cut: what was written since the last flush never reached the disk.
        if (g_plan.dropUnflushed) {
            for (auto it = g_plan.unflushed.rbegin(); it != g_plan.unflushed.rend(); ++it) {
                if (!it->before.empty() && pwrite(fd, it->before.data(), it->before.size(), static_cast<off_t>(it->position)) < 0)
                    _exit(3);
                if (ftruncate(fd, it->length) != 0) _exit(3);
            }
        }
        kill(getpid(), SIGKILL);
    }
    if (g_plan.dropUnflushed) {
        if (event == kHogWriteFlush) {
            g_plan.unflushed.clear();
        } else {
            Undo undo{event == kHogWriteTruncate ? position : position, {}, lengthOf(fd)};
            uint64_t count = event == kHogWriteTruncate ? (undo.length > int64_t(position) ? undo.length - position : 0) : size;
            undo.before.resize(count);
            ssize_t got = count ? pread(fd, undo.before.data(), count, static_cast<off_t>(undo.position)) : 0;
            undo.before.resize(got > 0 ? static_cast<size_t>(got) : 0);
            g_plan.unflushed.push_back(std::move(undo));
        }
    }
    close(fd);
}

// In the child: die before event killAt, with or without a power cut.
void armCrash(int killAt, bool drop, HogWriteHook hook) {
    g_plan = {};
    g_plan.killAt = killAt;
    g_plan.dropUnflushed = drop;
    hogSetWriteHook(hook);
}

// ---- Scenarios ----

const std::vector<HogFixtureFile> kBase = {
    {"texts/alpha.txt", textOf(4000, 'a'), 100, true},
    {"bin/powers.bin", textOf(2500, 'b'), 200, false},
    {"empty.txt", "", 300, false},
    {"menus/zeta.ms", textOf(600, 'z'), 400, false},
    {"sound/last.wav", textOf(900, 'w'), 500, false},
};

struct Scenario {
    const char* name;
    std::function<void(const std::string& path)> prepare;   // makes the base archive
    std::function<void(HogFile* hog)> change;
    bool contentKept = false;     // a move changes where the bytes lie, not what they are
};

void makeBase(const std::string& path) {
    ASSERT_TRUE(hogMake(path, kBase));
}

// The base with a file added at the end, after the name list, so that deleting it truncates.
void makeBaseWithTail(const std::string& path) {
    makeBase(path);
    HogFile* hog = hogOpen(path);
    ASSERT_NE(hog, nullptr);
    hogFileModifyAdd(hog, "tail.txt", bytes(textOf(700, 't')), 700, 9, nullptr, 0, 0, nullptr);
    hogFileDestroy(hog);
}

// The base with every file and EA slot in use.
void makeFullBase(const std::string& path) {
    makeBase(path);
    HogFile* hog = hogOpen(path);
    ASSERT_NE(hog, nullptr);
    for (int i = 0; hogFileGetNumUsedFiles(hog) < hogFileGetNumFiles(hog); ++i) {
        std::string name = "fill" + std::to_string(i);
        hogFileModifyAdd(hog, name.c_str(), bytes(name), static_cast<uint32_t>(name.size()), 1, nullptr, 0, 0, nullptr);
    }
    hogFileDestroy(hog);
}

std::string longName(int i) {
    return "journal/" + std::string(92, 'j') + std::to_string(100 + i);
}

// The base with the DataList journal so full that the next add of a long name rewrites the list.
void makeFullJournalBase(const std::string& path) {
    makeBase(path);
    HogFile* hog = hogOpen(path);
    ASSERT_NE(hog, nullptr);
    uint64_t at = hogDLJournalOffset(hog);
    const uint32_t next = kDataListDiffAddBytes + static_cast<uint32_t>(longName(0).size()) + 1;
    for (int i = 0;; ++i) {
        hogFileWaitForPendingMods(hog);
        uint32_t used = hogGet32(hogReadBytes(path), at + 4);
        if (used + next + kHogDLJournalHeaderSize >= kHogDLJournalSize) break;
        std::string name = longName(i);
        hogFileModifyAdd(hog, name.c_str(), bytes("x"), 1, 1, nullptr, 0, 0, nullptr);
    }
    hogFileDestroy(hog);
}

int find(HogFile* hog, const char* name) {
    int index = hogFileFind(hog, name);
    EXPECT_GE(index, 0) << name;
    return index;
}

const Scenario kScenarios[] = {
    {"add", makeBase,
     [](HogFile* hog) { hogFileModifyAdd(hog, "new/file.txt", bytes(textOf(1500, 'n')), 1500, 600, nullptr, 0, 0, nullptr); }},
    {"add of size 0", makeBase,
     [](HogFile* hog) { hogFileModifyAdd(hog, "new/empty.bin", nullptr, 0, 601, nullptr, 0, 0, nullptr); }},
    {"update in place", makeBase,
     [](HogFile* hog) {
         hogFileModifyUpdate(hog, find(hog, "bin/powers.bin"), bytes(textOf(2600, 'u')), 2600, 602, true);
     }},
    {"update by name", makeBase,
     [](HogFile* hog) {
         hogFileModifyUpdateNamed(hog, "texts/alpha.txt", bytes(textOf(5000, 'v')), 5000, 603);
     }},
    {"update by name from stored to packed", makeBase,
     [](HogFile* hog) {
         hogFileModifyUpdateNamed(hog, "bin/powers.bin", bytes(textOf(6000, 'p')), 6000, 607);
     }},
    {"replace under the same name", makeBase,
     [](HogFile* hog) {
         NewPigEntry entry{};
         entry.name = "menus/zeta.ms";
         entry.data = bytes(textOf(1800, 'r'));
         entry.size = 1800;
         entry.timestamp = 608;
         hogFileModifyReplace(hog, find(hog, "menus/zeta.ms"), &entry);
     }},
    {"delete in the middle", makeBase, [](HogFile* hog) { hogFileModifyDelete(hog, find(hog, "menus/zeta.ms")); }},
    {"delete of the last file", makeBaseWithTail,
     [](HogFile* hog) { hogFileModifyDelete(hog, find(hog, "tail.txt")); }},
    {"move", makeBase,
     [](HogFile* hog) { hogFileModifyMove(hog, find(hog, "menus/zeta.ms"), hogFileGetArchiveSize(hog) + 64); },
     true},
    {"timestamp", makeBase, [](HogFile* hog) { hogFileModifyUpdateTimestamp(hog, find(hog, "empty.txt"), 604); }},
    {"add into full lists", makeFullBase,
     [](HogFile* hog) { hogFileModifyAdd(hog, "grown.txt", bytes(textOf(300, 'g')), 300, 605, nullptr, 0, 0, nullptr); }},
    {"add into a full DataList journal", makeFullJournalBase,
     [](HogFile* hog) {
         std::string name = longName(999);
         hogFileModifyAdd(hog, name.c_str(), bytes("y"), 1, 606, nullptr, 0, 0, nullptr);
     }},
};

// Opens the archive as the next run of the game would; null (with the reason) when it cannot.
bool stateAfterCrash(const std::string& path, HogState* state, std::string* why) {
    HogOpenError error{};
    HogFile* hog = hogOpen(path, &error);
    if (!hog) {
        *why = std::string(error.message) + " " + std::to_string(error.number);
        return false;
    }
    *state = hogStateOf(hog);
    hogFileDestroy(hog);
    return true;
}

class HogCrash : public ::testing::TestWithParam<int> {};

TEST_P(HogCrash, EveryInterruptedChangeLeavesTheOldOrTheNewArchive) {
    const Scenario& s = kScenarios[GetParam()];
    HogScratch scratch;
    const std::string path = scratch.path();
    s.prepare(path);
    const std::string base = hogReadBytes(scratch.disk());
    HogState before, after;
    std::string why;
    ASSERT_TRUE(stateAfterCrash(path, &before, &why)) << why;
    {
        HogFile* hog = hogOpen(path);
        s.change(hog);
        ASSERT_EQ(hogFileWaitForPendingMods(hog), 0);
        hogFileDestroy(hog);
    }
    ASSERT_TRUE(stateAfterCrash(path, &after, &why)) << why;
    if (!s.contentKept) {
        ASSERT_NE(before, after) << s.name;
    }

    for (bool drop : {false, true}) {
        int killedRuns = 0;
        for (int killAt = 1;; ++killAt) {
            hogWriteBytes(scratch.disk(), base);
            vtrtest::ProcessResult run = vtrtest::runChild([&] {
                armCrash(killAt, drop, crashHook);
                HogFile* hog = hogOpen(path);
                if (!hog) return 2;
                s.change(hog);
                int error = hogFileWaitForPendingMods(hog);
                hogFileDestroy(hog);
                return error ? 3 : 0;
            });
            if (run.exitCode == 0) break;
            ASSERT_EQ(run.exitCode, 128 + SIGKILL) << s.name << " at " << killAt << ": " << run.err;
            ++killedRuns;
            HogState state;
            ASSERT_TRUE(stateAfterCrash(path, &state, &why))
                << s.name << (drop ? " (unflushed dropped)" : "") << " killed before event " << killAt << ": " << why;
            bool known = state == before || state == after;
            EXPECT_TRUE(known) << s.name << (drop ? " (unflushed dropped)" : "") << " killed before event " << killAt
                               << ": " << ::testing::PrintToString(state);
            // Whatever the reopening repaired is on the disk: a second open sees the same.
            HogState again;
            ASSERT_TRUE(stateAfterCrash(path, &again, &why)) << why;
            EXPECT_EQ(again, state) << s.name << " killed before event " << killAt;
        }
        EXPECT_GT(killedRuns, 2) << s.name;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryChange, HogCrash, ::testing::Range(0, int(std::size(kScenarios))),
                         [](const ::testing::TestParamInfo<int>& info) {
                             std::string n = kScenarios[info.param].name;
                             for (char& c : n)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

// ---- A run of queued adds ----

// Holds the archive thread at its first write until the whole run is queued behind the change
// it is writing, so that the adds are carried out together.
std::atomic<bool> g_gateOpen{true};
int g_syncs = 0;

void gatedHook(HogWriteEvent event, const char* path, uint64_t position, const void* data, size_t size) {
    while (!g_gateOpen.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (event == kHogWriteFlush) ++g_syncs;
    crashHook(event, path, position, data, size);
}

const std::vector<std::pair<std::string, std::string>> kRun = {
    {"run/one.txt", textOf(1200, '1')}, {"run/two.bin", textOf(3000, '2')}, {"run/three.txt", ""},
    {"run/four.def", textOf(800, '4')}, {"run/five.txt", textOf(5000, '5')},
};

int queueRun(const std::string& path) {
    HogFile* hog = hogOpen(path);
    if (!hog) return 2;
    g_gateOpen = false;
    // A change that leaves the archive as it was (its timestamp set to what it is) holds the
    // thread while the run queues up behind it.
    int bad = hogFileModifyUpdateTimestamp(hog, hogFileFind(hog, "empty.txt"), 300);
    for (const auto& [name, text] : kRun) {
        uint8_t* data = text.empty() ? nullptr : bytes(text);
        bad |= hogFileModifyAdd(hog, name.c_str(), data, static_cast<uint32_t>(text.size()), 700, nullptr, 0, 0, nullptr);
    }
    g_gateOpen = true;
    bad |= hogFileWaitForPendingMods(hog);
    hogFileDestroy(hog);
    return bad ? 3 : 0;
}

// The base after two adds, the second of which grew the lists: the run fits without growing them.
void makeGrownBase(const std::string& path) {
    makeBase(path);
    HogFile* hog = hogOpen(path);
    ASSERT_NE(hog, nullptr);
    for (const char* name : {"grown/a.txt", "grown/b.txt"})
        hogFileModifyAdd(hog, name, bytes(textOf(400, name[6])), 400, 9, nullptr, 0, 0, nullptr);
    hogFileDestroy(hog);
}

TEST(HogCrashRun, AKillAnywhereInARunOfAddsLeavesEachAddWhollyThereOrAbsent) {
    HogScratch scratch;
    const std::string path = scratch.path();
    makeGrownBase(path);
    const std::string base = hogReadBytes(scratch.disk());
    HogState before;
    std::string why;
    ASSERT_TRUE(stateAfterCrash(path, &before, &why)) << why;

    // Uninterrupted, the run reaches the disk under two syncs however many adds it holds (the
    // journalled timestamp change before it takes three).
    vtrtest::ProcessResult whole = vtrtest::runChild([&] {
        g_plan = {};
        g_syncs = 0;
        hogSetWriteHook(gatedHook);
        int result = queueRun(path);
        return result ? result : g_syncs <= 3 + 2 ? 0 : 10 + g_syncs;
    });
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    HogState after;
    ASSERT_TRUE(stateAfterCrash(path, &after, &why)) << why;
    ASSERT_EQ(after.size(), before.size() + kRun.size());

    for (bool drop : {false, true}) {
        int killedRuns = 0, partial = 0;
        for (int killAt = 1;; ++killAt) {
            hogWriteBytes(scratch.disk(), base);
            vtrtest::ProcessResult run = vtrtest::runChild([&] {
                armCrash(killAt, drop, gatedHook);
                return queueRun(path);
            });
            if (run.exitCode == 0) break;
            ASSERT_EQ(run.exitCode, 128 + SIGKILL) << "at " << killAt << ": " << run.err;
            ++killedRuns;
            HogState state;
            ASSERT_TRUE(stateAfterCrash(path, &state, &why))
                << (drop ? "(unflushed dropped) " : "") << "killed before event " << killAt << ": " << why;
            size_t added = 0;
            for (const auto& [name, entry] : after) {
                auto found = state.find(name);
                if (before.count(name)) {
                    EXPECT_TRUE(found != state.end() && found->second == entry) << name << " at " << killAt;
                } else if (found != state.end()) {
                    ++added;
                    EXPECT_EQ(found->second, entry) << name << " torn at " << killAt;
                }
            }
            EXPECT_EQ(state.size(), before.size() + added) << "at " << killAt;
            if (added > 0 && added < kRun.size()) ++partial;
            HogState again;
            ASSERT_TRUE(stateAfterCrash(path, &again, &why)) << why;
            EXPECT_EQ(again, state) << "killed before event " << killAt;
        }
        EXPECT_GT(killedRuns, 2);
        // Without a power cut the adds written before the kill stay: the run was carried out as one.
        if (!drop) {
            EXPECT_GT(partial, 0);
        }
    }
}

// ---- Two processes ----

struct Heard {
    std::map<std::string, int> added, deleted, changed;
};
Heard g_heard;

TEST(HogProcesses, TwoWritersBothSeeTheUnionAndTheReloadReportsEachChangeOnce) {
    HogScratch scratch;
    const std::string path = scratch.path();
    ASSERT_TRUE(hogMake(path, kBase));
    HogFile* hog = hogOpen(path);
    ASSERT_NE(hog, nullptr);
    g_heard = {};
    hogFileSetCallbacks(
        hog, nullptr, [](void*, const char* name) { ++g_heard.deleted[name]; },
        [](void*, const char* name, uint32_t, uint32_t) { ++g_heard.added[name]; },
        [](void*, const char* name, uint32_t, uint32_t) { ++g_heard.changed[name]; });
    ASSERT_EQ(hogFileModifyAdd(hog, "parent/one.txt", bytes("p1"), 2, 1, nullptr, 0, 0, nullptr), 0);
    ASSERT_EQ(hogFileWaitForPendingMods(hog), 0);
    g_heard = {};   // its own add is heard at once; only the other's changes count below

    vtrtest::ProcessResult other = vtrtest::runChild([&] {
        HogFile* mine = hogOpen(path);
        if (!mine) return 2;
        if (hogFileFind(mine, "parent/one.txt") < 0) return 3;
        int bad = hogFileModifyAdd(mine, "child/one.txt", bytes("c1"), 2, 1, nullptr, 0, 0, nullptr);
        bad |= hogFileModifyAdd(mine, "child/two.txt", bytes("c2"), 2, 1, nullptr, 0, 0, nullptr);
        bad |= hogFileModifyUpdateTimestamp(mine, hogFileFind(mine, "bin/powers.bin"), 4242);
        bad |= hogFileModifyDelete(mine, hogFileFind(mine, "menus/zeta.ms"));
        bad |= hogFileWaitForPendingMods(mine);
        hogFileDestroy(mine);
        return bad ? 4 : 0;
    });
    ASSERT_EQ(other.exitCode, 0) << other.err;

    // The next look at the archive reloads it.
    EXPECT_GE(hogFileFind(hog, "child/one.txt"), 0);
    EXPECT_TRUE(hogFileWasReloaded(hog));
    EXPECT_GE(hogFileFind(hog, "child/two.txt"), 0);
    EXPECT_GE(hogFileFind(hog, "parent/one.txt"), 0);
    EXPECT_EQ(hogFileFind(hog, "menus/zeta.ms"), -1);
    EXPECT_EQ(hogFileGetFileTimestamp(hog, hogFileFind(hog, "bin/powers.bin")), 4242u);
    std::map<std::string, int> one = {{"child/one.txt", 1}, {"child/two.txt", 1}};
    EXPECT_EQ(g_heard.added, one);
    EXPECT_EQ(g_heard.deleted, (std::map<std::string, int>{{"menus/zeta.ms", 1}}));
    EXPECT_EQ(g_heard.changed, (std::map<std::string, int>{{"bin/powers.bin", 1}}));
    EXPECT_FALSE(hogFileWasReloaded(hog));

    // This process adds after the reload, and the other one sees everything.
    ASSERT_EQ(hogFileModifyAdd(hog, "parent/two.txt", bytes("p2"), 2, 1, nullptr, 0, 0, nullptr), 0);
    ASSERT_EQ(hogFileWaitForPendingMods(hog), 0);
    HogState mine = hogStateOf(hog);
    vtrtest::ProcessResult check = vtrtest::runChild([&] {
        HogFile* theirs = hogOpen(path);
        if (!theirs) return 2;
        bool same = hogStateOf(theirs) == mine;
        hogFileDestroy(theirs);
        return same ? 0 : 5;
    });
    EXPECT_EQ(check.exitCode, 0) << check.err;
    EXPECT_EQ(mine.size(), kBase.size() + 3);
    hogFileDestroy(hog);
}

// A find takes the archive mutex only to reload, so only when the change count moved: while
// another process holds the mutex and has changed nothing, a find answers at once. A read still
// waits for the mutex, and then reads the whole file.
TEST(HogProcesses, AFindWaitsForTheMutexOnlyWhenTheChangeCountMovedAndAReadAlways) {
    HogScratch scratch;
    const std::string path = scratch.path();
    ASSERT_TRUE(hogMake(path, kBase));
    HogFile* hog = hogOpen(path);
    ASSERT_NE(hog, nullptr);
    const int index = hogFileFind(hog, "bin/powers.bin");
    ASSERT_GE(index, 0);
    vtrtest::Child holder([&] {
        HogFile* theirs = hogOpen(path);
        if (!theirs) return 2;
        hogAcquireMutex(theirs);
        std::fputs("held\n", stderr);
        std::fflush(stderr);
        char line[8];
        (void)!fgets(line, sizeof line, stdin);
        hogReleaseMutex(theirs, false);
        hogFileDestroy(theirs);
        return 0;
    });
    ASSERT_TRUE(holder.waitForErr("held"));

    std::atomic<int> found{-2};
    std::thread finding([&] { found = hogFileFind(hog, "bin/powers.bin"); });
    for (int i = 0; i < 500 && found == -2; i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(found.load(), index) << "the find waited for the mutex";
    std::string text(2500, '?');
    std::atomic<uint32_t> read{0};
    std::thread reading([&] { read = hogFileReadEntry(hog, index, text.data(), 0, 2500); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(read.load(), 0u) << "the read did not wait for the mutex";
    holder.write("go\n");
    finding.join();
    reading.join();
    EXPECT_EQ(read.load(), 2500u);
    EXPECT_EQ(text, textOf(2500, 'b'));
    EXPECT_EQ(holder.finish().exitCode, 0);
    hogFileDestroy(hog);
}

// Every change another process commits moves the change count, so a find right after it sees
// the change: a new archive made in the old one's place, and a queued change whose process
// dies, still holding the mutex, right after the change reached the disk.
TEST(HogProcesses, AFindRightAfterAnotherProcessesCommitSeesIt) {
    HogScratch scratch;
    const std::string path = scratch.path();
    ASSERT_TRUE(hogMake(path, kBase));
    HogFile* hog = hogOpen(path);
    ASSERT_NE(hog, nullptr);
    ASSERT_EQ(hogFileFind(hog, "made/anew.txt"), -1);

    std::vector<HogFixtureFile> remade = kBase;
    remade.push_back({"made/anew.txt", textOf(300, 'm'), 700, false});
    vtrtest::ProcessResult made = vtrtest::runChild([&] { return hogMake(path, remade) ? 0 : 2; });
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const int index = hogFileFind(hog, "made/anew.txt");
    EXPECT_GE(index, 0);
    std::string text(300, '?');
    if (index >= 0) {
        EXPECT_EQ(hogFileReadEntry(hog, index, text.data(), 0, 300), 300u);
    }
    EXPECT_EQ(text, textOf(300, 'm'));

    vtrtest::Child writer([&] {
        HogFile* theirs = hogOpen(path);
        if (!theirs) return 2;
        hogAcquireMutex(theirs);   // held to the end: the process dies with it
        if (hogFileModifyAdd(theirs, "late/one.txt", bytes("l1"), 2, 1, nullptr, 0, 0, nullptr)) return 3;
        if (hogFileWaitForPendingMods(theirs)) return 4;
        std::fputs("committed\n", stderr);
        std::fflush(stderr);
        char line[8];
        (void)!fgets(line, sizeof line, stdin);
        _exit(0);
    });
    ASSERT_TRUE(writer.waitForErr("committed"));
    std::atomic<int> found{-2};
    std::thread finding([&] { found = hogFileFind(hog, "late/one.txt"); });
    // The count moved: the find waits for the mutex the writer still holds, then reloads.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(found.load(), -2) << "the find answered from what it had";
    writer.write("go\n");
    finding.join();
    EXPECT_GE(found.load(), 0);
    EXPECT_EQ(writer.finish().exitCode, 0);
    hogFileDestroy(hog);
}

}  // namespace
