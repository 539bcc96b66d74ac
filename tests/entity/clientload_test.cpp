// The entity data load: its steps in order (capes skipped with "nofx"), the effect name handles
// and the NPC list's sort and "debug" default.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/cmdgamevars.h"
#include "core/earray.h"
#include "core/stringcache.h"
#include "entity/clientload.h"
#include "file/parsetable.h"
#include "textparser/structops.h"

namespace {

// The steps in the order they ran. The loaders are lambdas without captures and need a global to
// write to.
std::vector<std::string> g_calls;

class ClientLoad : public ::testing::Test {
protected:
    void SetUp() override {
        // The name handles and the installed loaders outlive a test, so they are cleared both
        // before and after each one.
        clientLoadResetForTests();
        g_calls.clear();
        g_gameVars.nofx = 0;
    }
    void TearDown() override {
        clientLoadResetForTests();
        g_gameVars.nofx = 0;
    }
};

// Points at a vector local to the test, so it must be set before anything asks for the names and
// is of no use once that test has ended.
std::vector<const char*>* g_fxNames;

void installLoaders() {
    EntLoadServices svc;
    svc.fxLoadInfos = [] { g_calls.push_back("fx"); };
    // Names are handed over one at a time through the callback, with the caller's context passed
    // along unchanged.
    svc.fxForEachName = [](void (*fn)(const char*, void*), void* context) {
        g_calls.push_back("names");
        for (const char* name : *g_fxNames) fn(name, context);
    };
    svc.fxLoadBehaviors = [] { g_calls.push_back("behaviors"); };
    svc.loadVillainDefs = [] { g_calls.push_back("villains"); };
    svc.fxLoadCapes = [] { g_calls.push_back("capes"); };
    svc.loadBodyParts = [] { g_calls.push_back("bodyparts"); };
    svc.loadNpcs = [] { g_calls.push_back("npcs"); };
    svc.loadEntTypes = [] { g_calls.push_back("enttypes"); };
    entSvcSetLoad(svc);
}

TEST_F(ClientLoad, TheStepsRunInOrderAndNofxSkipsOnlyTheCapes) {
    std::vector<const char*> names = {"Zapor_Burst"};
    g_fxNames = &names;
    installLoaders();
    clientLoadGameData();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"fx", "names", "behaviors", "villains", "capes", "bodyparts",
                                                 "npcs", "enttypes"}));
    g_calls.clear();
    // Any nofx setting belongs to the global game variables, so TearDown sets it back to 0 for
    // later tests.
    g_gameVars.nofx = 1;
    clientLoadGameData();
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"fx", "names", "behaviors", "villains", "bodyparts", "npcs", "enttypes"}));
    // Nothing installed: the steps still run and load nothing.
    clientLoadResetForTests();
    // The reset has removed the loaders. There is nothing to compare, and the test passes if the
    // call returns.
    clientLoadGameData();
}

TEST_F(ClientLoad, HandlesFollowTheCaseInsensitiveOrderWhateverTheLoadOrder) {
    // Each list holds four names, but two differ only in case, so there are three handles.
    // Ignoring case, aura_Vekkori comes first; a plain byte order would put it last, after Mist
    // and the Zapor names.
    const std::vector<std::vector<const char*>> orders = {
        {"Zapor_Burst", "aura_Vekkori", "Mist", "ZAPOR_BURST"},
        {"Mist", "ZAPOR_BURST", "aura_Vekkori", "Zapor_Burst"},
    };
    for (const auto& order : orders) {
        clientLoadResetForTests();
        std::vector<const char*> names = order;
        g_fxNames = &names;
        installLoaders();
        fxBuildStringHandles();
        ASSERT_EQ(fxHandleCount(), 3);
        EXPECT_STREQ(fxNameFromHandle(1), "aura_Vekkori");
        EXPECT_STREQ(fxNameFromHandle(2), "Mist");
        EXPECT_EQ(fxHandleFromName("zapor_burst"), 3);
        EXPECT_EQ(fxHandleFromName("AURA_VEKKORI"), 1);
        // Handles run from 1 to the count. Looking up 0 or a number past the end gives null, and
        // an unknown name gives 0, so 0 can serve as "no effect".
        EXPECT_EQ(fxNameFromHandle(0), nullptr);
        EXPECT_EQ(fxNameFromHandle(4), nullptr);
        EXPECT_EQ(fxHandleFromName("Unloaded"), 0);
    }
    // A later build keeps the names it has and sorts the new ones in.
    std::vector<const char*> more = {"Blink", "mist"};
    g_fxNames = &more;
    fxBuildStringHandles();
    // "mist" is already known as "Mist" and adds nothing, so three names become four. Blink sorts
    // in at 2 and moves Mist from 2 to 3: a handle kept from before a later build may then mean
    // another name.
    EXPECT_EQ(fxHandleCount(), 4);
    EXPECT_EQ(fxHandleFromName("Blink"), 2);
    EXPECT_STREQ(fxNameFromHandle(3), "Mist");
}

// A small NPC record: a pooled name, an owned text and a number.
struct TestNpc {
    const char* name;
    char* displayName;
    int level;
    // Has no row in the table below. It is counted up by finishCostumes alone.
    int finished;
};
// The flags must agree with how the fields are filled: Name is pooled and comes from the string
// cache, while DisplayName belongs to the record and is released with it. The empty row ends the
// table.
const ParseTableRow kTestNpcTable[] = {
    {"Name", TOK_FIXEDSTRING | INDIRECT | POOL_STRING | STRUCTPARAM, offsetof(TestNpc, name), 0, nullptr, 0},
    {"DisplayName", TOK_FIXEDSTRING | INDIRECT, offsetof(TestNpc, displayName), 0, nullptr, 0},
    {"Level", TOK_INT, offsetof(TestNpc, level), 0, nullptr, 0},
    {},
};

std::vector<std::string> g_finishOrder;

NpcDefListView viewOf(TestNpc*** defs) {
    NpcDefListView v;
    // Passes the address of the test's array pointer, not the pointer itself, because adding an
    // element can move the array and the test must see the new one.
    v.defs = reinterpret_cast<void***>(defs);
    v.table = kTestNpcTable;
    v.size = sizeof(TestNpc);
    v.name = [](const void* d) { return static_cast<const TestNpc*>(d)->name; };
    // Goes through the string cache because the table marks the name as pooled; a text owned by
    // the record would not fit that.
    v.setName = [](void* d, const char* name) { static_cast<TestNpc*>(d)->name = stringCacheAdd(name); };
    v.finishCostumes = [](void* d) {
        auto* npc = static_cast<TestNpc*>(d);
        ++npc->finished;
        // Records the name at the moment of the call, with an empty string for a null name, so the
        // order of finishing can be compared later.
        g_finishOrder.push_back(npc->name ? npc->name : "");
    };
    return v;
}

TestNpc* makeNpc(const char* name, const char* display, int level) {
    // Zeroed memory leaves displayName null when no text is given. The text gets its own
    // allocation, since StructDestroy releases it along with the record.
    auto* npc = static_cast<TestNpc*>(std::calloc(1, sizeof(TestNpc)));
    npc->name = stringCacheAdd(name);
    if (display) {
        npc->displayName = static_cast<char*>(std::malloc(std::strlen(display) + 1));
        std::strcpy(npc->displayName, display);
    }
    npc->level = level;
    return npc;
}

void freeAll(TestNpc*** defs) {
    // The records are released before the array that holds them. Pooled names stay in the string
    // cache.
    for (int i = 0; i < eaSize(defs); ++i) StructDestroy(kTestNpcTable, (*defs)[i]);
    eaDestroy(defs);
}

TEST_F(ClientLoad, NpcZeroIsADebugCopyOfTheFirstSortedDefinition) {
    TestNpc** defs = nullptr;
    eaPush(&defs, makeNpc("Zorvaku", "Zorvaku the Tall", 3));
    eaPush(&defs, makeNpc("aravel", "Aravel", 7));
    eaPush(&defs, makeNpc("Mekkoru", nullptr, 1));
    g_finishOrder.clear();
    const NpcDefListView view = viewOf(&defs);
    // The sort has to come first: the default is copied from the first definition and must stay at
    // index 0. Sorted afterwards, "debug" would end up behind "aravel".
    npcDefsSort(view);
    npcDefsAddDefault(view);
    ASSERT_EQ(eaSize(&defs), 4);
    EXPECT_STREQ(defs[0]->name, "debug");
    EXPECT_STREQ(defs[1]->name, "aravel");
    EXPECT_STREQ(defs[2]->name, "Mekkoru");
    EXPECT_STREQ(defs[3]->name, "Zorvaku");
    // A deep copy: its own text, the same values.
    EXPECT_STREQ(defs[0]->displayName, "Aravel");
    // Different pointers with equal text. If the copy shared the text, freeAll would release it
    // twice.
    EXPECT_NE(defs[0]->displayName, defs[1]->displayName);
    EXPECT_EQ(defs[0]->level, 7);
    // Finishing runs from the end of the sorted list to the front, so the entry at index 0 comes
    // last.
    EXPECT_EQ(g_finishOrder, (std::vector<std::string>{"Zorvaku", "Mekkoru", "aravel", "debug"}));
    freeAll(&defs);
}

TEST_F(ClientLoad, AnEmptyNpcListGetsABlankDebugDefinition) {
    // A null pointer is how an empty array starts out; the added default makes it a real one.
    TestNpc** defs = nullptr;
    g_finishOrder.clear();
    npcDefsAddDefault(viewOf(&defs));
    ASSERT_EQ(eaSize(&defs), 1);
    EXPECT_STREQ(defs[0]->name, "debug");
    // With no definition to copy, every value except the name stays zero, and the new entry still
    // has its costumes finished once.
    EXPECT_EQ(defs[0]->displayName, nullptr);
    EXPECT_EQ(defs[0]->level, 0);
    EXPECT_EQ(g_finishOrder, (std::vector<std::string>{"debug"}));
    freeAll(&defs);
}

}  // namespace
