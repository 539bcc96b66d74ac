// The appearance components, the rare block, power customisation and supergroups take their
// places in the entity update, the entity records and the character links.
#include "character/charlinks.h"
#include "character/powercust.h"
#include "entity/entinstall.h"
#include "entity/entity.h"
#include "entity/entlookrecv.h"
#include "entity/entparts.h"
#include "entity/entpowercust.h"
#include "entity/entrare.h"
#include "entity/grouprecords.h"
#include "entity/supergroup.h"

void entLookInstall() {
    EntPartHooks parts = entParts();
    parts.receiveNetFx = &entReceiveNetFx;
    parts.receiveCostume = &entReceiveCostume;
    parts.receivePowerCust = [](Packet* packet, Entity* e, bool older) { entReceivePowerCust(packet, e, older); };
    parts.receiveRagdoll = [](Packet* packet, Entity* e) {
        if (e->seq) entGetRagdoll(packet, e);
        else entSkipRagdoll(packet);
    };
    parts.receiveRareBlock = &entReceiveRareBlock;
    parts.powerCustListCreate = &powerCustList_Create;
    parts.powerCustListDestroy = &powerCustList_Destroy;
    parts.supergroupDestroy = &sgroup_Free;
    parts.taskforceCreate = &taskforce_Create;
    parts.taskforceDestroy = &taskforce_Free;
    entSetPartHooks(parts);
    sgroup_InstallContentsFree();

    CharEntityLinks links = charEntityLinks();
    links.powerCustomization = &entPowerCustomization;
    charSetEntityLinks(links);
}
