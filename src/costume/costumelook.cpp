// What the entity update's appearance components read and apply through the costume code: the
// costume's wire form, the player's unlocked costume keys, the NPC costume overrides, the NPC
// definitions' costumes, applying with the received-costume flag, the power-customisation
// palettes of a costume's body type and the supergroup emblems.
#include "costume/costumelook.h"

#include <cstdlib>
#include <vector>

#include "core/earray.h"
#include "core/stashtable.h"
#include "costume/bodypart.h"
#include "costume/costume.h"
#include "costume/costumeapply.h"
#include "costume/costumekeys.h"
#include "costume/costumemenu.h"
#include "costume/costumenet.h"
#include "costume/costumevalidate.h"
#include "costume/npcdef.h"
#include "entity/entity.h"
#include "entity/entlooksvc.h"
#include "textparser/structops.h"

namespace {

// The entity code keeps NPC costume overrides as an opaque record of its own name.
CustomNPCCostume* overridesOf(NpcCostumeParts* parts) { return reinterpret_cast<CustomNPCCostume*>(parts); }
NpcCostumeParts* partsOf(CustomNPCCostume* overrides) { return reinterpret_cast<NpcCostumeParts*>(overrides); }

CustomNPCCostume* newOverrides() {
    auto* o = static_cast<CustomNPCCostume*>(std::calloc(1, sizeof(CustomNPCCostume)));
    if (o) StructInitFields(0, o, ParseCustomNPCCostume);
    return o;
}

void freeOverrides(NpcCostumeParts* parts) {
    if (CustomNPCCostume* o = overridesOf(parts)) StructDestroy(ParseCustomNPCCostume, o);
}

// A costume read and dropped still consumes its bits: it is read into a record of its own.
Costume* dropCostume() {
    static Costume* scratch = nullptr;
    static int parts = -1;
    if (!scratch || parts != bodyPartCount()) {
        if (scratch) costume_Destroy(scratch);
        parts = bodyPartCount();
        scratch = costume_Create(parts);
    }
    return scratch;
}

void receiveOverrides(Packet* packet, NpcCostumeParts** parts) {
    static CustomNPCCostume* dropped = nullptr;
    if (!parts) {
        if (!dropped) dropped = newOverrides();
        npcCostume_Receive(packet, dropped);
        return;
    }
    if (!*parts) *parts = partsOf(newOverrides());
    npcCostume_Receive(packet, overridesOf(*parts));
}

// The palettes of the power colours of the costume's body type, kept until the next call.
int bodyTypePalettes(Entity* e, const PowerCustPalette** out) {
    static std::vector<PowerCustPalette> palettes;
    static std::vector<std::vector<float>> colors;
    palettes.clear();
    colors.clear();
    *out = nullptr;
    if (!e || !e->costume) return 0;
    int bodySet = -1, originSet = -1;
    costume_GetBodyTypeSetIndex(e->costume, e, &bodySet, &originSet);
    if (bodySet < 0 || originSet < 0 || bodySet >= eaSize(&g_CostumeMenu.bodySets)) return 0;
    const CostumeBodySet* set = g_CostumeMenu.bodySets[bodySet];
    if (!set || originSet >= eaSize(&set->origins) || !set->origins[originSet]) return 0;
    ColorPalette* const* power = set->origins[originSet]->powerColors;
    const int n = eaSize(&power);
    colors.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        const ColorPalette* palette = power[i];
        const int count = palette ? eaSize(&palette->colors) : 0;
        for (int c = 0; c < count; ++c)
            for (float v : palette->colors[c]->rgb) colors[size_t(i)].push_back(v);
        palettes.push_back({palette ? palette->name : nullptr,
                            reinterpret_cast<const float(*)[3]>(colors[size_t(i)].data()), count});
    }
    *out = palettes.empty() ? nullptr : palettes.data();
    return int(palettes.size());
}

}  // namespace

void costumeLookInstall() {
    EntLookCostumeServices look = entLookCostume();
    look.receive = [](Packet* packet, Costume* costume) { costume_Receive(packet, costume ? costume : dropCostume()); };
    look.init = &costume_Init;
    // The player costume component's slot block carries the unlocked costume keys; an older or
    // scratch entity without player data reads them and keeps nothing.
    look.receiveSlots = [](Packet* packet, Entity* e) { costume_ReceiveKeys(e, packet); };
    look.npcPartsReceive = &receiveOverrides;
    look.npcPartsFree = &freeOverrides;
    look.applyPartNames = [](Costume* costume, const NpcCostumeParts* parts) {
        if (costume && parts) costume_ApplyNpcOverrides(costume, reinterpret_cast<const CustomNPCCostume*>(parts));
    };
    look.npcCostume = [](int index, int variant) { return const_cast<Costume*>(npcGetDef(index, variant, nullptr)); };
    look.apply = &costume_ApplyReceived;
    look.palettes = &bodyTypePalettes;
    look.emblemKnown = [](const char* name) {
        void* unused = nullptr;
        return name && *name && costumeMenuTables().partNames &&
               stashFindPointer(costumeMenuTables().partNames, name, &unused);
    };
    entLookSetCostume(look);

}
