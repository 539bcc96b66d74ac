// Fuzzes the text form of entity references against a small table of critters and players,
// some freed and their slots reused: a text either names nothing or a live entity whose own
// reference text names it again.
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entref.h"
#include "fuzzutil.h"

#include <string>

namespace {

void setUp() {
    for (int i = 1; i <= 6; ++i) {
        Entity* e = entCreate();
        e->uniqueId = i * 111;
        if (i % 2 == 0) {
            e->dbId = 1000 + i;
            entTrackDbId(e);
        }
    }
    entFree(entities[3]);
    Entity* reused = entCreate();
    reused->uniqueId = 4242;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (setUp(), true);
    (void)ready;
    const std::string text(reinterpret_cast<const char*>(data), size);
    Entity* e = erGetEntFromString(text.c_str());
    if (e) {
        fuzz::check(entSlotInUse(e->slot) && entities[e->slot] == e);
        fuzz::check(erGetEntFromString(erToString(e)) == e);
    }
    return 0;
}
