// Fuzzes the words of the custom target commands, "target_name" and "assist_name" (the rest
// of a typed or bound command line, at most 1000 characters), against a player and a few named
// entities. Whatever the words, the target afterwards is none or a live entity other than the
// player, and the remembered name and handle stay terminated.
#include <cstdint>
#include <cstring>
#include <string>

#include "character/character.h"
#include "character/targetrel.h"
#include "entity/entclient.h"
#include "entity/entinstall.h"
#include "entity/entity.h"
#include "entity/entplayer.h"
#include "entity/enttargetsvc.h"
#include "fuzzutil.h"
#include "hud/targeting.h"
#include "net/packet.h"

namespace {

constexpr size_t kLineMax = 1000;

Entity* g_player = nullptr;

Entity* place(float x, int serverId, int kind, const char* name, int allegiance) {
    Entity* e = entCreate();
    entTypes[e->slot].kind = kind;
    e->serverId = serverId;
    entFromServerId[serverId] = e;
    std::snprintf(e->name, sizeof e->name, "%s", name);
    const Vec3 pos = {x, 0, 0};
    entSetPos(e, pos);
    e->pchar = character_Alloc();
    e->pchar->entity = e;
    e->pchar->allegiance = allegiance;
    e->pchar->attrCur.fHitPoints = 10;
    return e;
}

void setUp() {
    static bool done = false;
    if (done) return;
    done = true;
    packetStartup(0);
    entInstall();
    EntTargetServices s = entSvcTarget();
    s.cameraMat = [](Mat4 m) { identityMat4(m); };
    s.pointInView = [](const Vec3) { return true; };
    s.lineBlocked = [](const Vec3, const Vec3, uint32_t, const void*) { return false; };
    s.selectTarget = [](Entity* e) {
        if (e) targetSetEntity(e);
        else targetClear();
    };
    entSvcSetTarget(s);
    g_player = place(0, 1, kEntKindPlayer, "Veraviri", kAllegianceHero);
    entInitPlayerVars(kEntKindPlayer, g_player);
    entSetOwnPlayer(g_player);
    g_player->pchar->attrCur.fPerceptionRadius = 500;
    place(5, 9, kEntKindCritter, "Roreduzaro Vel", kAllegianceVillain);
    place(10, 7, kEntKindCritter, "Roreduzaro \"Tesk\"", kAllegianceVillain);
    place(10, 3, kEntKindPlayer, "Ulmavi Tesk", kAllegianceHero);
}

bool live(const Entity* e) {
    for (int slot = 1; slot < entitiesMax; ++slot)
        if (entSlotInUse(slot) && entities[slot] == e) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    setUp();
    if (size == 0) return 0;
    const uint8_t mode = data[0];
    std::string line(reinterpret_cast<const char*>(data + 1), std::min(size - 1, kLineMax));
    line = line.c_str();  // a command line ends at its first NUL
    targetResetForTests();
    switch (mode % 4) {
    case 0: targetCommandParseArgs(mode & 4, mode & 8, line.c_str()); break;
    case 1: targetByName(line.c_str()); break;
    case 2: targetAssist(line.c_str()); break;
    default:
        targetSetById(line.c_str(), 77);
        targetSetHandle(line.c_str());
        break;
    }
    const TargetSelection& sel = targetSelection();
    fuzz::check(!sel.target || (live(sel.target) && sel.target != g_player));
    fuzz::check(std::memchr(sel.targetDbName, 0, sizeof sel.targetDbName) != nullptr);
    fuzz::check(std::memchr(sel.targetHandle, 0, sizeof sel.targetHandle) != nullptr);
    return 0;
}
