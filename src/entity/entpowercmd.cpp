// Power command bodies and the stance answer.
#include "entity/entpowercmd.h"
#include "core/standin.h"

#include "character/character.h"
#include "character/powers.h"
#include "core/earray.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/enttargetsvc.h"
#include "net/packet.h"
#include "protocol/clientcommreceive.h"
#include "protocol/mapcmds.h"
#include "system/timing.h"

namespace {

// These are the first widths of the packed-integer coding. A reader must use the width the writer
// used, which is why receiveSetStance reads its indices with kIndexStartWidth just as
// entPower_SendPowerRef writes them.
constexpr int kIndexStartWidth = 4;
constexpr int kServerIdStartWidth = 16;
constexpr int kUniqueIdStartWidth = 32;
constexpr int kInspirationStartWidth = 3;

uint32_t g_requestTime = 0;

// The owned power at a position of the character, or null when an index is outside its lists.
Power* powerByPosition(Entity* e, Character* c, int build, int iset, int ipow) {
    if (build < 0 || build >= kCharacterBuilds) return nullptr;
    PowerSet** list = c->powerSets;
    // Only a player entity reads another build's list. For other kinds a build that passes the
    // range check is otherwise ignored, so build 1 on a non-player still looks in powerSets.
    if (build != c->currentBuild && entKind(e) == kEntKindPlayer) list = c->buildPowerSets[build];
    if (iset < 0 || iset >= eaSize(&list) || !list[iset]) return nullptr;
    PowerSet* set = list[iset];
    return ipow >= 0 && ipow < eaSize(&set->ppPowerList) ? set->ppPowerList[ipow] : nullptr;
}

}  // namespace

void entPower_SendPowerRef(Packet* packet, int build, int iset, int ipow) {
    pktSendBitsAuto(packet, uint32_t(build));
    pktSendBitsPack(packet, kIndexStartWidth, uint32_t(iset));
    pktSendBitsPack(packet, kIndexStartWidth, uint32_t(ipow));
}

void entPower_SendActivate(Packet* packet, int build, int iset, int ipow, const Entity* target) {
    entPower_SendPowerRef(packet, build, iset, ipow);
    // Without a target both ids still go out, as zeros, so the fields that
    // entPower_SendActivateAtLocation appends keep their place.
    pktSendBitsPack(packet, kServerIdStartWidth, target ? uint32_t(target->serverId) : 0u);
    pktSendBitsPack(packet, kUniqueIdStartWidth, target ? uint32_t(target->uniqueId) : 0u);
}

void entPower_SendActivateAtLocation(Packet* packet, int build, int iset, int ipow, const Entity* target,
                                     const Vec3 location) {
    entPower_SendActivate(packet, build, iset, ipow, target);
    const EntTargetServices& s = entSvcTarget();
    pktSendF32(packet, VTR_CALL_HOOK(s, camCalcHeight));
    for (int i = 0; i < 3; ++i) pktSendF32(packet, location[i]);
    Mat4 cam;
    // The matrix starts as identity so that its position row holds zeros, not stack contents,
    // before the hook is given it.
    identityMat4(cam);
    VTR_CALL_HOOK(s, cameraMat, cam);
    for (int i = 0; i < 3; ++i) pktSendF32(packet, cam[3][i]);
}

void entPower_SendStance(Packet* packet, int build, int iset, int ipow) {
    // A leading 1 announces a reference, while entPower_SendNoStance sends a lone 0.
    // receiveSetStance decodes the same shape.
    pktSendBits(packet, 1, 1);
    entPower_SendPowerRef(packet, build, iset, ipow);
}

void entPower_SendNoStance(Packet* packet) { pktSendBits(packet, 1, 0); }

void entPower_SendInspirationRef(Packet* packet, int column, int row) {
    pktSendBitsPack(packet, kInspirationStartWidth, uint32_t(column));
    pktSendBitsPack(packet, kInspirationStartWidth, uint32_t(row));
}

void receiveSetStance(Packet* packet) {
    // Stamped before anything is read, so the time moves on even when the message turns out
    // damaged or there is no character.
    g_requestTime = timerServerSecondsSince2000();
    const bool has = pktGetBits(packet, 1) == 1;
    int build = 0, iset = -1, ipow = -1;
    if (has) {
        build = int(pktGetBitsAuto(packet));
        iset = int(pktGetBitsPack(packet, kIndexStartWidth));
        ipow = int(pktGetBitsPack(packet, kIndexStartWidth));
    }
    // A failed read leaves here with the old stance in place, because build, iset and ipow may
    // then hold meaningless values.
    if (packet->stream.errorFlags) return;
    Entity* e = entPlayerPtr();
    Character* c = e ? e->pchar : nullptr;
    if (!c) return;
    // A position that powerByPosition cannot resolve clears the stance, just as an explicit "none"
    // does.
    c->stancePower = has ? powerByPosition(e, c, build, iset, ipow) : nullptr;
}

uint32_t entPower_RequestTime() { return g_requestTime; }
void entPower_SetRequestTime(uint32_t seconds) { g_requestTime = seconds; }

void entPowerCmdInstall() {
    commSetGameCmdHandler(SERVER_SET_STANCE, [](Packet* packet, int) { receiveSetStance(packet); });
}
