// The stance answer of the map server.
#include "entity/entstance.h"

#include "character/character.h"
#include "character/powers.h"
#include "core/earray.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "net/packet.h"
#include "protocol/clientcommreceive.h"
#include "protocol/mapcmds.h"
#include "system/timing.h"

namespace {

uint32_t g_requestTime;

}  // namespace

Power* entStancePowerAt(Character* c, int build, int set, int power) {
    if (!c || build < 0 || build >= kCharacterBuilds) return nullptr;
    PowerSet** sets = c->buildPowerSets[build];
    // A build with no list of its own falls back to the character's live sets, but only when it is
    // the current build.
    if (!sets && build == c->currentBuild) sets = c->powerSets;
    if (set < 0 || set >= eaSize(&sets) || !sets[set]) return nullptr;
    PowerSet* ps = sets[set];
    return power >= 0 && power < eaSize(&ps->ppPowerList) ? ps->ppPowerList[power] : nullptr;
}

void receiveSetStance(Packet* packet) {
    // Stamped before anything is read, so even an answer that is cut short or finds no player
    // counts as the latest request.
    g_requestTime = timerSecondsSince2000();
    // A clear bit means no stance: no indices follow and the stance power becomes null.
    const bool has = pktGetBits(packet, 1) != 0;
    int build = 0, set = 0, power = 0;
    if (has) {
        build = int(pktGetBitsAuto(packet));
        set = int(pktGetBitsPack(packet, 4));
        power = int(pktGetBitsPack(packet, 4));
    }
    // A cut-short answer changes nothing.
    if (packet->stream.errorFlags) return;
    Entity* e = entPlayerPtr();
    if (!e || !e->pchar) return;
    // Indices outside the owned lists also come back as null, so they clear the stance rather than
    // keep the old one.
    e->pchar->stancePower = has ? entStancePowerAt(e->pchar, build, set, power) : nullptr;
}

uint32_t entPowerRequestTime() { return g_requestTime; }
void entSetPowerRequestTime(uint32_t seconds) { g_requestTime = seconds; }

void entStanceInstall() {
    commSetGameCmdHandler(SERVER_SET_STANCE, [](Packet* packet, int) { receiveSetStance(packet); });
}

void entStanceResetForTests() { g_requestTime = 0; }
