// Start-up wiring of what the costume selectors read of the NPC definitions: a costume set's
// NPC costume by the NPC's name, its parts as the selectors match them to the body. Costumes
// lie outside the interface's layers.
#include "app/subsystems.h"
#include "core/earray.h"
#include "costume/bodypart.h"
#include "costume/costume.h"
#include "costume/npcdef.h"
#include "widgets/uiselectors.h"

#include <algorithm>
#include <strings.h>
#include <vector>

namespace {

bool named(const char* s) { return s && s[0] && strcasecmp(s, "none") != 0; }

// The NPC's costume (its override, else its first); a part without a body-part name of its own
// belongs to the body part of its slot.
bool npcCostumeParts(const char* npcName, std::vector<SelectorNpcPart>* parts) {
    int index = -1;
    if (!npcName || !npcFindByName(npcName, &index)) return false;
    const Costume* costume = npcGetDef(index, 0, nullptr);
    if (!costume) return false;
    parts->clear();
    const int count = costume->parts ? std::min<int>(costume->numParts, eaSize(&costume->parts)) : 0;
    for (int i = 0; i < count; ++i) {
        const CostumePart* p = costume->parts[i];
        if (!p) continue;
        const BodyPart* slot = bodyPartAt(i);
        const char* bodyPart = named(p->name) ? p->name : slot ? slot->name : nullptr;
        parts->push_back({bodyPart, p->geometry, p->texture1, p->texture2, p->fx});
    }
    return true;
}

void selectorWiringInstall() {
    SelectorEditorHooks hooks = selectorEditorHooks();
    hooks.npcCostume = &npcCostumeParts;
    selectorSetEditorHooks(hooks);
}

}  // namespace

extern "C" const bool vtrSubsystemSelectorWiring =
    (appRegisterSubsystem("selector wiring", 20, &selectorWiringInstall), true);
