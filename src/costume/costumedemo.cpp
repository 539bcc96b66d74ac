// The costume's part of demos: what the recorder writes of an entity's look (an NPC
// definition, a full appearance with its parts, or its entity type alone), the look playback
// puts back, and NPC definitions by name.
#include "costume/costumedemo.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/services.h"
#include "core/earray.h"
#include "costume/costume.h"
#include "costume/costumeapply.h"
#include "costume/npcdef.h"
#include "entity/entappear.h"
#include "entity/entity.h"
#include "entity/entseq.h"

namespace {

// The parts written for the last look, kept until the next: the recorder reads them at once.
std::vector<DemoCostumePart> g_parts;

bool hasParts(const Costume* c) {
    if (!c || c->numParts <= 0) return false;
    for (int i = 0; i < std::min(c->numParts, eaSize(&c->parts)); ++i)
        if (c->parts[i] && c->parts[i]->geometry) return true;
    return false;
}

bool look(Entity* e, DemoEntityLook* out) {
    *out = DemoEntityLook{};
    out->translucency = e->alpha;
    out->dynLib = e->dynLib;
    DemoLook& l = out->look;
    if (e->npcIndex != 0) {
        const NPCDef* def = npcDefFromIndex(e->npcIndex);
        l.kind = kDemoLookNpc;
        l.npcIndex = e->npcIndex;
        l.npcName = def && def->name ? def->name : "";
        l.costumeNumber = e->npcVariant;
        return true;
    }
    const Costume* c = e->costume;
    if (hasParts(c)) {
        l.kind = kDemoLookCostume;
        l.bodyType = c->bodyType;
        l.skinColor = c->skinColor;
        std::copy(std::begin(c->scales), std::end(c->scales), l.scales);
        g_parts.clear();
        for (int i = 0; i < std::min(c->numParts, eaSize(&c->parts)); ++i) {
            const CostumePart* p = c->parts[i];
            DemoCostumePart d{};
            if (p) {
                d.geometry = p->geometry;
                d.texture1 = p->texture1;
                d.texture2 = p->texture2;
                d.effect = p->fx;
                std::copy(std::begin(p->color), std::end(p->color), d.colors);
            }
            g_parts.push_back(d);
        }
        l.parts = g_parts.data();
        l.partCount = int(g_parts.size());
        return true;
    }
    const EntSeqData* d = entSeqData(e->seq);
    l.kind = kDemoLookSequencer;
    l.sequencer = d && d->type ? d->type->name : nullptr;
    return true;
}

// An empty name as the recorder wrote it is no name.
const char* named(const char* text) { return text && *text ? text : nullptr; }

bool applyLook(Entity* e, const DemoLook* l) {
    switch (l->kind) {
        case kDemoLookSequencer:
            if (l->sequencer && *l->sequencer) entSetSeqByName(e, l->sequencer);
            break;
        case kDemoLookNpc: {
            int index = l->npcIndex;
            if (index <= 0 && l->npcName) npcFindByName(l->npcName, &index);
            e->npcIndex = index;
            e->npcVariant = l->costumeNumber;
            entSetCostumeShared(e, const_cast<Costume*>(npcGetDef(index, l->costumeNumber, nullptr)));
            break;
        }
        case kDemoLookCostume: {
            Costume* own = e->ownedCostume;
            if (!own || own->numParts <= 0) return false;
            costume_SetBodyType(own, l->bodyType);
            costume_SetSkinColor(own, l->skinColor);
            std::copy(std::begin(l->scales), std::end(l->scales), own->scales);
            // Part by part into the appearance's own slots; further parts have none to go to.
            const int n = std::min({l->partCount, own->numParts, eaSize(&own->parts)});
            for (int i = 0; i < n; ++i) {
                const DemoCostumePart& p = l->parts[i];
                costume_SetPartGeometry(named(p.geometry), own, i);
                costume_SetPartTex1(named(p.texture1), own, i);
                costume_SetPartTex2(named(p.texture2), own, i);
                costume_SetPartFx(named(p.effect), own, i);
                for (int c = 0; c < 4; ++c) costume_SetPartColor(own, i, c, p.colors[c]);
            }
            e->npcIndex = 0;
            break;
        }
        default: return true;
    }
    if (e->costume) costume_Apply(e);
    return true;
}

}  // namespace

void costumeDemoInstall() {
    DemoServices d = svcDemo();
    d.look = &look;
    d.applyLook = &applyLook;
    d.npcFind = [](const char* name) {
        int index = -1;
        return name && npcFindByName(name, &index) ? index : -1;
    };
    svcSetDemo(d);
}
