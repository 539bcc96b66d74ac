// The entity subsystem's members of the map link's and the shell's service tables.
#include "entity/entinstall.h"

#include "app/services.h"
#include "entity/entappear.h"
#include "entity/entclient.h"
#include "entity/entity.h"
#include "entity/entparts.h"
#include "entity/entpos.h"
#include "entity/entrecv.h"
#include "protocol/mapservices.h"

void entInstall() {
    MapLinkServices map{};
    map.receiveEntities = [](Packet* packet, bool full) { return entReceiveAll(packet, full); };
    commSetMapServices(map);

    EntityServices shell{};
    shell.playerExists = [] { return entPlayerPtr() != nullptr; };
    shell.playerAccessLevel = [] {
        const Entity* own = entOwnPlayer();
        return own ? int(own->accessLevel) : 0;
    };
    shell.controlled = [] { return entPlayerPtr(); };
    shell.position = [](Entity* e, Vec3 out) { copyVec3(out, e->mat[3]); };
    shell.rotation = [](Entity* e, Mat3 out) { copyMat3(out, e->mat); };
    shell.name = [](Entity* e) -> const char* { return e->name; };
    shell.setPosition = [](Entity* e, const Vec3 position) { entSetPos(e, position); };
    shell.clientUpdateAll = &entClientProcess;
    shell.netUpdate = &entNetUpdate;
    shell.reloadSequencers = &entReloadAllSequencers;
    svcSetEntities(shell);

    EntPartHooks parts = entParts();
    parts.receivePosUpdate = &entReceivePosUpdate;
    entSetPartHooks(parts);
}
