// The character head of the full update, inspirations, a new character's choices and the
// power and enhancement names of client commands.
#include "entity/entcharnet.h"
#include "core/standin.h"

#include <cstdio>

#include "character/boost.h"
#include "character/character.h"
#include "character/charlinks.h"
#include "character/charnet.h"
#include "character/classes.h"
#include "character/inspiration.h"
#include "character/invnet.h"
#include "character/origins.h"
#include "character/powerdefs.h"
#include "character/powerinfo.h"
#include "character/powers.h"
#include "core/earray.h"
#include "core/nocase.h"
#include "core/language/msgstore.h"
#include "entity/entity.h"
#include "entity/entparts.h"
#include "net/packet.h"
#include "system/error.h"

namespace {

CharNetFatalHandler g_fatal = nullptr;

constexpr int kLevelPack = 5;
constexpr int kBuildPack = 4;
constexpr int kGridPack = 3;
constexpr char kBadCharacterKey[] = "BadCharFromServer";

bool readFailed(const Packet* packet) { return packet->stream.errorFlags != 0; }

// The class of that name in the hero classes, else the villain classes; a miss in the first
// list is no fault, so neither is reported.
const CharacterClass* classNamed(const char* name) {
    if (!name) return nullptr;
    for (const CharacterClasses* list : {&g_CharacterClasses, &g_VillainClasses}) {
        for (int i = eaSize(&list->ppClasses) - 1; i >= 0; --i) {
            const CharacterClass* cls = list->ppClasses[i];
            if (cls && cls->pchName && nocase::equal(cls->pchName, name)) return cls;
        }
    }
    return nullptr;
}

const CharacterOrigin* originNamed(const char* name) {
    const CharacterOrigin* origin = origin_FromName(0, name);
    return origin ? origin : origin_FromName(1, name);
}

void badCharacter() {
    const char* text = localizedFindMessage(kBadCharacterKey);
    if (!text) text = kBadCharacterKey;
    if (g_fatal) {
        g_fatal(text);
        return;
    }
    FatalErrorf("%s", text);
}

void sendBoostRef(Packet* packet, const Boost* boost) {
    const Power* parent = boost ? boost->ppowParent : nullptr;
    pktSendBits(packet, 1, parent ? 1 : 0);
    if (parent) {
        pktSendBitsPack(packet, 1, uint32_t(parent->pOwnerSet ? parent->pOwnerSet->iIndex : 0));
        pktSendBitsPack(packet, 1, uint32_t(parent->iIndex));
    }
    pktSendBitsPack(packet, 1, uint32_t(boost ? boost->idx : 0));
}

}  // namespace

void entCharNetSetFatalHandler(CharNetFatalHandler handler) { g_fatal = handler; }

void character_Receive(Packet* packet, Character* c, Entity* e) {
    const CharacterClass* cls = classNamed(pktGetString(packet));
    const CharacterOrigin* origin = originNamed(pktGetString(packet));
    const int level = int(pktGetBitsPack(packet, kLevelPack));
    const uint32_t value = pktGetBitsAuto(packet);
    const uint32_t build = pktGetBitsPack(packet, kBuildPack);
    const uint32_t byLocation = pktGetBitsAuto(packet);

    Character* into = c && cls && origin && !readFailed(packet) ? c : nullptr;
    if (into) {
        character_Create(into, e, origin, cls);
        into->level = level;
        into->levelShift = int32_t(value);
        // The build indexes the build lists: a value past them keeps build 0.
        const int b = build < uint32_t(kCharacterBuilds) ? int(build) : 0;
        entity_SwitchBuild(e, b);
        into->currentBuild = into->activeBuild = b;
        into->playerTypeByLocation = int32_t(byLocation);
    }
    character_ReceivePowers(packet, into);
    character_ReceiveInspirations(packet, into);
    character_ReceiveBoosts(packet, into);
    character_ReceiveInventories(into, packet);
    if (into && VTR_HOOK_INSTALLED(charRuleLinks(), grantAutoIssuePowers)) charRuleLinks().grantAutoIssuePowers(into);
    if (!into) badCharacter();
}

void character_ReceiveInspirations(Packet* packet, Character* c) {
    const uint32_t columns = pktGetBitsPack(packet, kGridPack);
    const uint32_t rows = pktGetBitsPack(packet, kGridPack);
    if (readFailed(packet)) return;
    if (c) {
        c->inspirationCols = int(columns < uint32_t(kInspirationColsMax) ? columns : kInspirationColsMax);
        c->inspirationRows = int(rows < uint32_t(kInspirationRowsMax) ? rows : kInspirationRowsMax);
    }
    // Column by column, each row within; every position reads at least its present bit, so
    // a grid of no rows reads nothing however many columns it claims.
    const uint64_t positions = uint64_t(columns) * rows;
    for (uint64_t i = 0; i < positions && !charnet_Exhausted(packet); ++i) {
        const uint64_t col = i / rows, row = i % rows;
        const bool present = pktGetBits(packet, 1) == 1;
        const BasePower* power = present ? basePower_Receive(packet, c ? c->entity : nullptr) : nullptr;
        if (!c || readFailed(packet)) continue;
        if (int64_t(col) >= c->inspirationCols || int64_t(row) >= c->inspirationRows) continue;
        if (present)
            character_SetInspiration(int(col), int(row), c, power);
        else
            character_RemoveInspiration(c, int(col), int(row));
    }
    if (c && VTR_HOOK_INSTALLED(charNetServices(), inspirationsRefresh)) charNetServices().inspirationsRefresh();
}

void character_ReceiveInspiration(Packet* packet, Character* c) {
    const uint32_t col = pktGetBitsPack(packet, kGridPack);
    const uint32_t row = pktGetBitsPack(packet, kGridPack);
    const bool present = pktGetBits(packet, 1) == 1;
    const BasePower* power = present ? basePower_Receive(packet, c ? c->entity : nullptr) : nullptr;
    if (!c || readFailed(packet)) return;
    const CharNetServices& services = charNetServices();
    VTR_CALL_HOOK(services, inspirationChanged, int(col), int(row));
    const bool inside = int64_t(col) < c->inspirationCols && int64_t(row) < c->inspirationRows;
    if (present) {
        if (inside) character_SetInspiration(int(col), int(row), c, power);
        return;
    }
    if (!inside) return;
    character_RemoveInspiration(c, int(col), int(row));
    VTR_CALL_HOOK(services, tradeInspirationRemoved, int(col), int(row));
}

void character_SendCreation(Packet* packet, const Character* c) {
    const CharacterClass* cls = c ? c->characterClass : nullptr;
    pktSendString(packet, cls ? cls->pchName : "");
    pktSendString(packet, c && c->origin ? c->origin->pchName : "");
    if (!c || !cls) return;
    int taken = 0;
    // The first entry is a shared set.
    for (int i = 1; i < eaSize(&c->powerSets) && taken < 2; ++i) {
        const PowerSet* set = c->powerSets[i];
        const PowerCategory* category = set && set->pDefinition ? set->pDefinition->pcatParent : nullptr;
        if (!category || (category != cls->pcat[kClassCategory_Primary] &&
                          category != cls->pcat[kClassCategory_Secondary]))
            continue;
        const Power* first = nullptr;
        for (int p = 0; p < eaSize(&set->ppPowerList) && !first; ++p) first = set->ppPowerList[p];
        basePower_Send(packet, first ? first->pDefinition : nullptr);
        pktSendBitsAuto(packet, first ? first->idUnique : 0);
        ++taken;
    }
}

void power_SendIds(Packet* packet, const Power* power) {
    basePower_Send(packet, power ? power->pDefinition : nullptr);
    pktSendBitsAuto(packet, power ? power->idUnique : 0);
    pktSendBitsPack(packet, 1, 0);
}

void boostRef_SendPair(Packet* packet, const Boost* a, const Boost* b) {
    sendBoostRef(packet, a);
    sendBoostRef(packet, b);
}

void receivePowerInfoUpdate(Entity* e, Packet* packet) {
    powerInfo_ReceiveUpdate(e, e ? e->pchar : nullptr, e ? e->powerInfo : nullptr, packet);
}

void ReceivePowerModeUpdate(Entity* e, Packet* packet) { powerModes_Receive(e ? e->pchar : nullptr, packet); }

void entCharNetInstall() {
    EntPartHooks parts = entParts();
    parts.receivePowerInfoUpdate = &receivePowerInfoUpdate;
    parts.receivePowerModeUpdate = &ReceivePowerModeUpdate;
    parts.powerInfoCreate = &powerInfo_Create;
    parts.powerInfoDestroy = &powerInfo_Destroy;
    parts.powerInfoTick = &powerRechargeTimersUpdate;
    parts.receiveInventorySizes = [](Packet* packet, Character* c) { character_ReceiveInventorySizes(c, packet); };
    entSetPartHooks(parts);
}
